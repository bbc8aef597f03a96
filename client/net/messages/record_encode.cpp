/*
 * Wraps a server record in its {"en", "data"} envelope, with the branch picked at compile time
 * from the record's type.
 */
#include "client/net/messages/record_encode.h"

#include <type_traits>

namespace client::messages {

namespace {

template <typename R>
concept Writable = requires(const R& r) {
    { EncodeData(r) } -> std::same_as<Json>;
};

}  // namespace

std::optional<Json> EncodeServerRecord(const ServerRecord& record) {
    return std::visit(
        [](const auto& r) -> std::optional<Json> {
            using R = std::decay_t<decltype(r)>;
            // Tested before emptiness, so an empty record that has its own writer still goes
            // through it.
            if constexpr (Writable<R>)
                return Json{{"en", R::kEvent}, {"data", EncodeData(r)}};
            else if constexpr (std::is_empty_v<R>)
                return Json{{"en", R::kEvent}, {"data", Json::object()}};
            else
                return std::nullopt;
        },
        record);
}

}  // namespace client::messages
