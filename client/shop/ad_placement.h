#pragma once

// Where an advert is shown; the names are the placement names of the remote "ad_config".

#include <cstdint>
#include <optional>
#include <string_view>

namespace client {

enum class AdPlacement : int32_t { none = 0, gameComplete = 1, addCoins = 2 };

// The exact, case-sensitive name of a placement.
const char* AdPlacementName(AdPlacement p);
std::optional<AdPlacement> AdPlacementFromName(std::string_view name);

}  // namespace client
