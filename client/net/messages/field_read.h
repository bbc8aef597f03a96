#pragma once

// What the decoders share: reading a value that only part of a message's handling needs into a
// Field (the value, or why it did not read).

#include <exception>
#include <type_traits>

#include "client/net/messages/field.h"

namespace client::messages {

template <typename Read>
auto TryRead(Read&& read) -> Field<std::decay_t<decltype(read())>> {
    using T = std::decay_t<decltype(read())>;
    try {
        return Field<T>::Of(read());
    } catch (const std::exception& e) {
        return Field<T>::Failed(e.what());
    }
}

}  // namespace client::messages
