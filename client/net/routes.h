#pragma once

// Where the areas (lobby, shop, table, local) hang their handlers of server messages. The
// dispatcher (SocketEventReceiver) decodes a message into its record, filters it, takes its own
// steps, then runs every handler registered for the record's kind, in the order they were
// registered. An area registers once, from its start-up function and from the components its
// handlers reach, so that the dispatcher never names a screen.
//
//   routes::On<messages::BootList>([](const messages::BootList& list) { ... });

#include <cstddef>
#include <functional>
#include <string>
#include <variant>

#include "client/net/messages/server_record.h"

namespace client::routes {

namespace detail {
template <typename R, typename V>
struct IndexOf;
template <typename R, typename... Ts>
struct IndexOf<R, std::variant<Ts...>> {
    static constexpr std::size_t value = [] {
        constexpr bool same[] = {std::is_same_v<R, Ts>...};
        for (std::size_t i = 0; i < sizeof...(Ts); ++i)
            if (same[i]) return i;
        return sizeof...(Ts);
    }();
    static_assert(value < sizeof...(Ts), "not a server record");
};

using Handler = std::function<void(const messages::ServerRecord& record)>;
void Add(std::size_t kind, Handler handler);
}  // namespace detail

template <typename R>
void On(std::function<void(const R&)> handler) {
    detail::Add(detail::IndexOf<R, messages::ServerRecord>::value,
                [handler = std::move(handler)](const messages::ServerRecord& record) {
                    handler(std::get<R>(record));
                });
}

// Runs the handlers of the record's kind; the number that ran.
int Handle(const messages::ServerRecord& record);

// A step an event takes once it passed the dispatcher's filter, before its values are used (also
// when they did not decode): false stops the message there. Steps run in registration order.
void Before(const char* en, std::function<bool()> step);
bool RunBefore(const std::string& en);

}  // namespace client::routes
