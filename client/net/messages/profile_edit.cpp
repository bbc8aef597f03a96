/*
 * Decodes the answer to a profile change, and holds the client's own check of a name. NameProblem
 * tests what TrimmedName returns, so white space at the ends counts neither towards the length nor
 * as a bad character.
 */
#include "client/net/messages/profile_edit.h"

#include "client/core/value_error.h"

namespace client::messages {

ProfileEdited DecodeProfileEdited(const Json& data) {
    ProfileEdited p;
    const std::string status = ServerText(data, "status");
    // Without this check, an unknown status would be taken for a refusal by the comparison below.
    if (status != "ok" && status != "refused")
        throw ServerValueError("key \"status\": unknown: " + status);
    p.ok = status == "ok";
    p.un = ServerText(data, "un");
    p.av = ServerInt(data, "av");
    p.pp = ServerText(data, "pp");
    if (HasServerField(data, "avatars")) {
        const Json& list = ServerField(data, "avatars");
        if (!list.is_array()) throw ServerValueError("key \"avatars\": not a list");
        for (const Json& a : list) p.avatars.push_back(ServerText(a));
    }
    if (!p.ok) {
        if (HasServerField(data, "reason")) p.reason = ServerText(data, "reason");
        p.msg = HasServerField(data, "msg") ? ServerMessageText(data, "msg")
                                            : "The change was refused.";
    }
    return p;
}

std::string TrimmedName(const std::string& name) {
    // Any white space at the ends goes, as the server drops it.
    constexpr const char* kSpace = " \t\n\r\f\v";
    const size_t first = name.find_first_not_of(kSpace);
    // For an empty or all-space name, first is npos, and substr would throw on it.
    if (first == std::string::npos) return "";
    // The last index is inclusive, hence the + 1: "  Ann " has first 2 and last 4, giving length
    // 3.
    return name.substr(first, name.find_last_not_of(kSpace) - first + 1);
}

std::string NameProblem(const std::string& name) {
    const std::string t = TrimmedName(name);
    // size() counts bytes, but the loop admits ASCII alone, so in a name that passes bytes and
    // characters are the same.
    bool ok = t.size() >= 3 && t.size() <= 16;
    for (char ch : t)
        ok = ok && ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                    (ch >= '0' && ch <= '9') || ch == ' ');
    // The server's own words for the same rule.
    return ok ? "" : "A name has 3 to 16 letters, digits and spaces.";
}

}  // namespace client::messages
