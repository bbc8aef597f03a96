#pragma once

// DEDORSocketConnection: the one long-lived component that owns the connection to the game
// server. Requests leave through SendData as the Socket.IO event "req" (one string argument);
// every "res" message goes to the dispatcher (DeliverServerMessage). A drop shows
// "Reconnecting.."; a reopen after a drop raises OnSocketOpenCustomCall once (in the frame step
// after it). Every open, the first one included, raises OnSocketConnected as it comes.
//
//   DEDORSocketConnection::instance->SendData(SocketEventManager::Inst->SEND_LT_DATA());
//   DEDORSocketConnection::OnSocketOpenCustomCall.Add(this, [this] { OnGetCallFromSocketOpen(); });
//   DEDORSocketConnection::OnSocketOpenCustomCall.Remove(this);
//   if (DEDORSocketConnection::instance->socketState == DEDORSocketState::Connect) ...
//
// Requests during a drop: from a drop until the server has answered the next sign-in ("SP"),
// every request but the sign-in itself is dropped with a log line, not held. The Socket.IO
// library would otherwise send what it buffered ahead of the re-login, where the server refuses
// it; and a roll or a move held until then would land on a table the rejoin has rebuilt, in a
// turn the player never saw. The screens sit under "Reconnecting.." meanwhile, and ask again
// once the overlay has gone. A request that carries value (a coin credit) is not this rule's to
// keep: it belongs in the shop's own list of pending purchases, sent again after each sign-in.

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client/core/server_value.h"
#include "client/net/dedor_custom_error.h"
#include "client/net/dedor_socket_state.h"
#include "client/net/messages/requests.h"
#include "client/net/rizi_request_queue.h"
#include "engine/component.h"
#include "engine/scheduler.h"

namespace sio {
class Client;
struct Options;
}  // namespace sio

namespace engine {
class World;
}

namespace client {

// A notification without arguments; subscribers add and remove themselves by an owner key.
class SocketOpenNotification {
  public:
    void Add(const void* owner, std::function<void()> fn) { subs_.emplace_back(owner, fn); }
    void Remove(const void* owner);
    void Raise();
    size_t Count() const { return subs_.size(); }

  private:
    std::vector<std::pair<const void*, std::function<void()>>> subs_;
};

class DEDORSocketConnection : public engine::Component {
  public:
    static DEDORSocketConnection* instance;
    static SocketOpenNotification OnSocketOpenCustomCall;
    // Raised on the frame after every open of the connection, the first one included.
    static SocketOpenNotification OnSocketConnected;

    DEDORSocketConnection();
    ~DEDORSocketConnection() override;

    DEDORSocketState socketState = DEDORSocketState::None;
    int requestRetryCount = 3;
    int requestRetryDelay = 2;  // seconds
    // Server messages handled in one frame at most; more wait for the next frames, in order, so
    // a flood of messages never freezes the screen (a game sends a handful per frame).
    static constexpr std::size_t kMessagesPerFrame = 64;

    void Connect();
    void SocketConnectionStart(const std::string& socketURL);
    sio::Options SetSocketOption() const;
    void RegisterCustomEvents();
    // A request leaves through its encoder, as the Socket.IO event "req".
    void SendData(const messages::ClientRequest& request);
    // An envelope {"en", "data"} already written (what a test sends of no request kind): it goes
    // the same way, but no game runs locally on it and the dice record does not take it.
    void SendData(const Json& envelope);
    void AddJob(std::function<void()> newJob) { jobs.push_back(std::move(newJob)); }
    bool IsConnected() const { return socketState == DEDORSocketState::Connect; }

    void Retry(const std::string& eventName, std::function<void()> onFailure);
    void ProcessRequest(const std::string& eventName) { _requestQueue.Dequeue(eventName); }
    void CancelInvokeForSocketCheck();
    void OnAuthenticationSuccessful() { StartReconnectCheck(); }
    void ForceSocketClose();
    // The server answered a sign-in: requests flow again after a drop.
    void OnSignedIn() { awaitingSignIn_ = false; }
    // A drop happened and no sign-in reply has come since (requests but "SP" are not sent).
    bool AwaitingSignIn() const { return awaitingSignIn_; }

    RIZIRequestQueue& requestQueue() { return _requestQueue; }
    // The current manager (null before the first connection start).
    sio::Client* manager() const { return Manager.get(); }
    // The address of the last connection start ("" before it).
    const std::string& socketAddress() const { return address_; }
    // How many managers this component has built (each connection start builds one).
    int managersBuilt() const { return managersBuilt_; }

  protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void FrameStep();
    void Emit(const Json& envelope, const messages::ClientRequest* request);
    static bool DropDuringReplay(const std::string& name);
    void OnConnected();
    void OnDisconnected(const std::string& reason);
    void OnError(const DEDORCustomError& error);
    void OnRes(const Json& args);
    void StartReconnectCheck();
    void CloseAndReConnectCheck() { CheckAndReConnectSocket(); }
    void CheckAndReConnectSocket();
    engine::Routine DelayRequest();

    bool socketopen = false;
    bool isSocketClosed = false;
    bool isCanSendRLR = false;
    std::deque<std::function<void()>> jobs;
    std::unique_ptr<sio::Client> Manager;
    RIZIRequestQueue _requestQueue;
    std::map<std::string, std::function<void()>> _onFailure;
    engine::TimerHandle reconnectCheck_;
    std::string address_;
    int managersBuilt_ = 0;
    bool primary_ = false;
    bool inPoll_ = false;
    bool awaitingSignIn_ = false;
    int errorsSinceOpen_ = 0;
};

// Makes the connection component on a persistent node (once; a second call returns the live one).
DEDORSocketConnection* CreateSocketConnection(engine::World& world);
// The connection comes with the start-up screen, first of its long-lived services (once).
void RegisterConnection();

// A copy of a message for the traffic log with the credentials, the e-mail and receipts hidden.
Json MaskForLog(const Json& message);

}  // namespace client
