#pragma once

// The text of an invite link: an address whose query holds two key=value pairs joined by "&";
// the first value is the room code, the second the link type.
//   "https://host/join?code=AB12C&type=private" -> code "AB12C", type "private"

#include <string>
#include <vector>

namespace client {

struct DeepLinkParts {
    std::string code;
    std::string type;
};

// Splits at every `sep`, keeping empty pieces.
std::vector<std::string> SplitAll(const std::string& text, char sep);

// The code is the value of the pair before the first "&" (only after a "?"), the type the value
// of the pair after it; a value holding "=" is cut at its first "=". Missing parts give empty
// texts.
DeepLinkParts ParseDeepLinkText(const std::string& text);

}  // namespace client
