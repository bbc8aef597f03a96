#pragma once

// What the request and sign-in code reaches in components of other areas (the connection, the
// loading overlay, the alert popup), each behind one function here. While such a component is
// not in the tree, or has no live instance, the call logs at info level and does nothing.

#include <array>
#include <functional>
#include <string>

#include "client/core/server_value.h"
#include "client/net/messages/field.h"
#include "client/net/messages/lobby.h"
#include "client/net/messages/rejoin.h"
#include "client/net/messages/requests.h"
#include "client/net/messages/result.h"
#include "client/net/messages/shop.h"
#include "client/net/messages/table_join.h"
#include "client/net/messages/turn.h"

namespace client::link {

// DEDORSocketConnection::instance->SendData(request).
void SendData(const messages::ClientRequest& request);
// The connection is open: its state is Connect, or Running once a message has arrived.
bool SocketIsOpen();
// Subscribes to DEDORSocketConnection::OnSocketOpenCustomCall (raised when a dropped connection
// is open again); returns false when there is nothing to subscribe to yet.
bool SubscribeSocketOpen(const void* owner, std::function<void()> handler);
void UnsubscribeSocketOpen(const void* owner);
// Subscribes to DEDORSocketConnection::OnSocketConnected (every open, the first one included).
void SubscribeSocketConnected(const void* owner, std::function<void()> handler);
void UnsubscribeSocketConnected(const void* owner);

// LudoLoading: the loading overlay.
void OpenLoadingScreen(const std::string& text);
void CloseLoadingScreen();

// Start-up screens.
// The message's "msg" in the alert popup, or the error line of why it did not read.
void OnReceiveAlertMessage(const messages::Field<std::string>& msg);
void receiveMaintenanceModeEvent(bool flag);  // MaintenanceMode

// The log line for a call whose component is not there.
void Skipped(const char* what);

// The call on the component's live instance, or the Skipped line for `what`.
template <typename C, typename F>
void Reach(C* inst, const char* what, F&& call) {
    if (inst)
        call(*inst);
    else
        Skipped(what);
}

}  // namespace client::link
