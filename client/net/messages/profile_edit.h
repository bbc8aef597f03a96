#pragma once

// A name and a picture of one's own ("EDITPROFILE"): the request and the server's answer, which
// carries the account's name and picture after it either way.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/core/server_value.h"

namespace client::messages {

struct ProfileEdited {
    static constexpr const char* kEvent = "EDITPROFILE";
    bool ok = false;  // "status": "ok"; "refused" changed nothing
    std::string un;
    int32_t av = 0;
    std::string pp;
    std::vector<std::string> avatars;  // every avatar's address, by number
    std::string reason;                // "name" or "avatar", of a refusal
    std::string msg;                   // why, for the player
};

// "EDITPROFILE" {"un"?, "av"?}: either or both.
struct EditProfileRequest {
    static constexpr const char* kEvent = "EDITPROFILE";
    std::optional<std::string> un;
    std::optional<int32_t> av;
};

ProfileEdited DecodeProfileEdited(const Json& data);

// The server's rule for a name, checked before it is sent: 3 to 16 letters A-Z a-z, digits and
// spaces once the white space at its ends is dropped. Empty when it holds, else what to tell the
// player.
std::string NameProblem(const std::string& name);
// The name as the server keeps it: without the white space at its ends.
std::string TrimmedName(const std::string& name);

}  // namespace client::messages
