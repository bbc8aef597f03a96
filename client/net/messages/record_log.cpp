#include "client/net/messages/record_log.h"

#include <type_traits>

#include "client/net/messages/record_encode.h"

namespace client::messages {

namespace {

// The turn's records: short, and what the end-to-end tests follow a local game by.
template <typename R>
constexpr bool kLoggedWhole =
    std::is_same_v<R, TurnStart> || std::is_same_v<R, RollResult> || std::is_same_v<R, MoveToken> ||
    std::is_same_v<R, KillToken> || std::is_same_v<R, TurnTimeOut> ||
    std::is_same_v<R, PlayerLeft> || std::is_same_v<R, PowerTable> || std::is_same_v<R, PowerEmpty>;

}  // namespace

std::string LogText(const ServerRecord& record) {
    return std::visit(
        [](const auto& r) -> std::string {
            if constexpr (kLoggedWhole<std::decay_t<decltype(r)>>)
                return EncodeData(r).dump();
            else
                return "";
        },
        record);
}

}  // namespace client::messages
