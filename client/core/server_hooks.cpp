/*
 * Forwards the start-up screens' requests to whichever callbacks are installed, kept in one
 * function-local record that the static methods share. Set replaces the whole record, so a
 * callback left out of the new one becomes empty. A request that finds its callback empty logs an
 * error, except StateName, which quietly answers "None".
 */
#include "client/core/server_hooks.h"

#include "engine/log.h"

namespace client {

namespace {
ServerHooks::Calls& Current() {
    static ServerHooks::Calls calls;
    return calls;
}
}  // namespace

void ServerHooks::Set(Calls calls) {
    Current() = std::move(calls);
}

void ServerHooks::Clear() {
    Current() = Calls{};
}

void ServerHooks::Connect() {
    if (Current().connect)
        Current().connect();
    else
        engine::log::Error("DEDORSocketConnection not built yet");
}

void ServerHooks::LeaveTable() {
    if (Current().leaveTable)
        Current().leaveTable();
    else
        engine::log::Error("MaintenanceMode : no connection to send \"LT\"");
}

std::string ServerHooks::StateName() {
    return Current().stateName ? Current().stateName() : std::string("None");
}

bool ServerHooks::ApplyConfigReply(const std::string& body) {
    if (Current().applyConfigReply) return Current().applyConfigReply(body);
    engine::log::Error("Config Data Error !!");
    engine::log::Error("no reader of the configuration reply: the connection is not built yet");
    return false;
}

}  // namespace client
