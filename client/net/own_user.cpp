/*
 * Guards table snapshots by comparing their user id with GS's TableUserId, throwing on a mismatch;
 * the optional overload delegates here once an id is present.
 */
#include "client/net/own_user.h"

#include <fmt/format.h>

#include "client/core/gs.h"
#include "client/core/value_error.h"

namespace client {

void RequireOwnUser(const std::string& uid) {
    const std::string me = GS::Inst ? GS::Inst->TableUserId() : std::string();
    // Tested before the comparison, otherwise an empty uid would match an empty own id.
    if (me.empty())
        throw ServerValueError(fmt::format("a snapshot for user \"{}\" before any sign-in", uid));
    if (uid != me)
        throw ServerValueError(
            fmt::format("a snapshot for user \"{}\", not the signed-in \"{}\"", uid, me));
}

void RequireOwnUser(const std::optional<std::string>& uid) {
    if (!uid) throw ServerValueError("missing key \"uid\"");
    RequireOwnUser(*uid);
}

}  // namespace client
