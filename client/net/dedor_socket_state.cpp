/*
 * Maps connection states and the two protocol events to fixed strings; they are literals, so a
 * caller may keep the pointer and must not free it.
 */
#include "client/net/dedor_socket_state.h"

namespace client {

const char* DEDORSocketStateName(DEDORSocketState s) {
    switch (s) {
        case DEDORSocketState::None:
            return "None";
        case DEDORSocketState::Close:
            return "Close";
        case DEDORSocketState::Connect:
            return "Connect";
        case DEDORSocketState::Open:
            return "Open";
        case DEDORSocketState::Running:
            return "Running";
        case DEDORSocketState::Error:
            return "Error";
        case DEDORSocketState::Disconnect:
            return "Disconnect";
    }
    // Reached only by a value outside the enum, such as 7 cast from an integer.
    return "None";
}

const char* LudoEventName(LudoEvents e) {
    return e == LudoEvents::req ? "req" : "res";
}

}  // namespace client
