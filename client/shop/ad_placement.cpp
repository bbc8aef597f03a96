/*
 * Converts advert placements to names and back; the reverse lookup compares against the forward
 * one, so both directions share one spelling.
 */
#include "client/shop/ad_placement.h"

namespace client {

const char* AdPlacementName(AdPlacement p) {
    switch (p) {
        case AdPlacement::none:
            return "none";
        case AdPlacement::gameComplete:
            return "gameComplete";
        case AdPlacement::addCoins:
            return "addCoins";
    }
    return "none";
}

std::optional<AdPlacement> AdPlacementFromName(std::string_view name) {
    // A placement left out of this list cannot be found by name, even if the switch names it.
    for (AdPlacement p : {AdPlacement::none, AdPlacement::gameComplete, AdPlacement::addCoins})
        if (name == AdPlacementName(p)) return p;
    return std::nullopt;
}

}  // namespace client
