/*
 * Forwards calls from the networking code to the connection, the loading overlay, the alert popup
 * and the maintenance screen, looking up the live instance at the moment of each call. Socket
 * subscriptions differ: they go to static events of the connection class, so they need no
 * instance.
 */
#include "client/net/other_areas.h"

#include "client/core/alert_popup.h"
#include "client/core/ludo_loading.h"
#include "client/core/maintenance_mode.h"
#include "client/net/dedor_socket_connection.h"
#include "engine/log.h"

namespace client::link {

void Skipped(const char* what) {
    engine::log::Info("{} : not available here, skipped", what);
}

void SendData(const messages::ClientRequest& request) {
    // Without a connection instance the request is logged and dropped: it is not queued, and the
    // caller gets no sign of it.
    if (auto* c = DEDORSocketConnection::instance)
        c->SendData(request);
    else
        Skipped("DEDORSocketConnection.SendData");
}

bool SocketIsOpen() {
    auto* c = DEDORSocketConnection::instance;
    return c && (c->socketState == DEDORSocketState::Connect ||
                 c->socketState == DEDORSocketState::Running);
}

bool SubscribeSocketOpen(const void* owner, std::function<void()> handler) {
    // The event is static, so subscribing works before a connection exists. Unsubscribing needs
    // the same owner pointer.
    DEDORSocketConnection::OnSocketOpenCustomCall.Add(owner, std::move(handler));
    return true;
}

void SubscribeSocketConnected(const void* owner, std::function<void()> handler) {
    DEDORSocketConnection::OnSocketConnected.Add(owner, std::move(handler));
}

void UnsubscribeSocketConnected(const void* owner) {
    DEDORSocketConnection::OnSocketConnected.Remove(owner);
}

void UnsubscribeSocketOpen(const void* owner) {
    DEDORSocketConnection::OnSocketOpenCustomCall.Remove(owner);
}

void OpenLoadingScreen(const std::string& text) {
    // The qualified name matters: a bare OpenLoadingScreen would find this very function and
    // recurse without end.
    client::OpenLoadingScreen(text);
}

void CloseLoadingScreen() {
    client::CloseLoadingScreen();
}

void OnReceiveAlertMessage(const messages::Field<std::string>& msg) {
    Reach(AlertPopUP::Inst, "AlertPopUP.OnReceiveAlertMessage", [&](auto& c) {
        if (msg.ok())
            c.OnReceiveAlertMessage(*msg);
        else
            c.OnUnreadableMessage(msg.why());
    });
}

void receiveMaintenanceModeEvent(bool flag) {
    Reach(MaintenanceMode::Inst, "MaintenanceMode.receiveMaintenanceModeEvent",
          [&](auto& c) { c.receiveMaintenanceModeEvent(flag); });
}

}  // namespace client::link
