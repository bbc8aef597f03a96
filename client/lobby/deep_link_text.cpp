/*
 * Reads an invite link by position, not by key name: ParseDeepLinkText cuts at "&", then "?", then
 * "=", with SplitAll doing each cut, so swapping the two pairs in a link swaps code and type.
 */
#include "client/lobby/deep_link_text.h"

namespace client {

std::vector<std::string> SplitAll(const std::string& text, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t at = text.find(sep, start);
        // The tail is a piece too, so the result is never empty: "" gives one empty piece and "a&"
        // gives "a" and "".
        if (at == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

DeepLinkParts ParseDeepLinkText(const std::string& text) {
    DeepLinkParts out;
    std::vector<std::string> parts = SplitAll(text, '&');
    if (!parts.empty()) {
        std::vector<std::string> pieces = SplitAll(parts[0], '?');
        if (pieces.size() >= 2) {
            std::vector<std::string> pair = SplitAll(pieces[1], '=');
            if (pair.size() >= 2) out.code = pair[1];
        }
    }
    if (parts.size() >= 2) {
        std::vector<std::string> pair = SplitAll(parts[1], '=');
        if (pair.size() >= 2) out.type = pair[1];
    }
    return out;
}

}  // namespace client
