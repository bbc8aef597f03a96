#include "client/net/dedor_socket_connection.h"

#include <algorithm>
#include <array>
#include <string_view>

#include <fmt/format.h>

#include <sio/client.h>

#include "client/core/cleartext_guard.h"
#include "client/core/config_server.h"
#include "client/core/gs.h"
#include "client/core/ludo_loading.h"
#include "client/core/platform_calls.h"
#include "client/core/server_hooks.h"
#include "client/core/startup_services.h"
#include "client/core/startup_settings.h"
#include "client/net/config_reply.h"
#include "client/net/dice_events.h"
#include "client/net/local_route.h"
#include "client/net/message_receiver.h"
#include "client/net/messages/encode.h"
#include "client/net/socket_event_manager.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/wakeup.h"
#include "engine/world.h"

namespace client {

DEDORSocketConnection* DEDORSocketConnection::instance = nullptr;
SocketOpenNotification DEDORSocketConnection::OnSocketOpenCustomCall;
SocketOpenNotification DEDORSocketConnection::OnSocketConnected;

void SocketOpenNotification::Remove(const void* owner) {
    subs_.erase(std::remove_if(subs_.begin(), subs_.end(),
                               [owner](const auto& s) { return s.first == owner; }),
                subs_.end());
}

void SocketOpenNotification::Raise() {
    // A copy: a handler may add or remove subscribers.
    auto subs = subs_;
    for (auto& [owner, fn] : subs)
        if (fn) fn();
}

namespace {
// Values the traffic log never shows: the credentials (password, account token "at", identity
// token "oft"), the e-mail "ue", a store receipt (proof of a purchase) and advert reward tokens.
// An empty value stays visible, so the log still tells whether one was sent.
bool IsSecretKey(const std::string& key) {
    static constexpr std::array<std::string_view, 6> kSecret{"password", "receipt", "at",
                                                             "oft",      "ue",      "tokens"};
    return std::find(kSecret.begin(), kSecret.end(), key) != kSecret.end();
}

bool IsEmptyText(const Json& v) {
    return v.is_string() && v.get_ref<const std::string&>().empty();
}

// The credential a request carries, named for the log (the account token "at", an identity
// token "oft", a store receipt, advert reward tokens, a password); empty when it carries none.
std::string CarriedCredential(const Json& message) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kCredentials{{
        {"at", "the account token"},
        {"oft", "an identity token"},
        {"receipt", "a store receipt"},
        {"tokens", "advert reward tokens"},
        {"password", "a password"},
    }};
    if (message.is_object()) {
        for (auto it = message.begin(); it != message.end(); ++it) {
            const Json& v = it.value();
            const bool filled = v.is_string() ? !v.get_ref<const std::string&>().empty()
                                              : !v.is_null() && !(v.is_array() && v.empty());
            for (const auto& [key, name] : kCredentials)
                if (it.key() == key && filled) return std::string(name);
            if (std::string inner = CarriedCredential(v); !inner.empty()) return inner;
        }
    } else if (message.is_array()) {
        for (const Json& v : message)
            if (std::string inner = CarriedCredential(v); !inner.empty()) return inner;
    }
    return {};
}

// What may leave before the sign-in again after a drop: the sign-in and the nonce it asks for.
bool GoesBeforeSignIn(const Json* en) {
    return en && (*en == "SP" || *en == "GETNONCE");
}
}  // namespace

Json MaskForLog(const Json& message) {
    if (message.is_object()) {
        Json out = Json::object();
        for (auto it = message.begin(); it != message.end(); ++it)
            out[it.key()] = IsSecretKey(it.key()) && !IsEmptyText(it.value())
                                ? Json("***")
                                : MaskForLog(it.value());
        return out;
    }
    if (message.is_array()) {
        Json out = Json::array();
        for (const Json& v : message) out.push_back(MaskForLog(v));
        return out;
    }
    // Requests arrive as JSON text inside a string now and then; look inside those too.
    if (message.is_string()) {
        const std::string& s = message.get_ref<const std::string&>();
        if (!s.empty() && (s.front() == '{' || s.front() == '[')) {
            Json inner = Json::parse(s, nullptr, false);
            if (!inner.is_discarded() && (inner.is_object() || inner.is_array()))
                return Json(MaskForLog(inner).dump());
        }
    }
    return message;
}

DEDORSocketConnection::DEDORSocketConnection() = default;
DEDORSocketConnection::~DEDORSocketConnection() = default;

void DEDORSocketConnection::Awake() {
    if (!engine::KeepFirstInstance(instance, this)) return;
    primary_ = true;
    platform::SetRunInBackground(false);
    // What the start-up screens (below this layer) ask of the connection.
    ServerHooks::Set({
        .connect = [this] { Connect(); },
        .leaveTable =
            [this] {
                if (SocketEventManager::Inst)
                    SendData(SocketEventManager::Inst->SEND_LT_DATA());
                else
                    engine::log::Error("MaintenanceMode : no connection to send \"LT\"");
            },
        .stateName = [this] { return std::string(DEDORSocketStateName(socketState)); },
        .applyConfigReply = [](const std::string& body) { return ApplyConfigReply(body); },
    });
}

void DEDORSocketConnection::OnDestroy() {
    if (!primary_) return;
    ServerHooks::Clear();
    if (Manager) {
        // The component is going: its own close must not schedule anything on it.
        Manager->onDisconnect(nullptr);
        Manager->onConnectError(nullptr);
    }
    ForceSocketClose();
    Manager.reset();
    engine::ReleaseInstance(instance, this);
}

void DEDORSocketConnection::Connect() {
    engine::log::Info("Socket Connection function");
    std::string url = Config_Server::Inst ? Config_Server::Inst->ServerUrl : std::string();
    SocketConnectionStart(url);
}

sio::Options DEDORSocketConnection::SetSocketOption() const {
    sio::Options o;  // the Socket.IO client speaks WebSocket only
    o.reconnection = true;
    o.reconnectionAttempts = 2147483647;
    o.reconnectionDelay = std::chrono::milliseconds(1000);
    o.reconnectionDelayMax = std::chrono::milliseconds(5000);
    o.randomizationFactor = 0.5;
    o.timeout = std::chrono::milliseconds(60000);
    o.autoConnect = true;
    o.query = {};  // extra query parameters go with the handshake only
    o.caFile = CurrentStartupSettings().caFile;  // wss: trusted besides the system's authorities
    // A message is handled in a frame that starts as it arrives, not in the next one due.
    o.onInbox = [] { engine::wakeup::Notify(); };
    return o;
}

void DEDORSocketConnection::SocketConnectionStart(const std::string& socketURL) {
    if (inPoll_) {
        // A manager is never dropped from inside its own callbacks: start on the next frame.
        AddJob([this, socketURL] { SocketConnectionStart(socketURL); });
        return;
    }
    engine::log::Info("DEDORSocketConnection->SocketConnectionStart function socketURL :-> {}",
                      socketURL);
    try {
        std::string address = socketURL + "socket.io/";
        sio::Options options = SetSocketOption();
        // The previous manager goes first: two live connections would deliver every event
        // twice.
        Manager.reset();
        address_ = address;
        Manager = std::make_unique<sio::Client>(address, options);
        ++managersBuilt_;
        Manager->onConnect([this] { OnConnected(); });
        Manager->onDisconnect([this](const std::string& reason) { OnDisconnected(reason); });
        Manager->onConnectError(
            [this](const sio::Json& err) { OnError(DEDORCustomError::FromJson(err)); });
        RegisterCustomEvents();
    } catch (const std::exception& e) {
        engine::log::Error("Socket Connection Start Exception - >{}", e.what());
    }
}

void DEDORSocketConnection::RegisterCustomEvents() {
    if (!Manager) return;
    Manager->on(LudoEventName(LudoEvents::res), [this](const sio::Json& args) { OnRes(args); });
}

void DEDORSocketConnection::OnConnected() {
    engine::log::Info("SocketConnectionStart || Connected!");
    errorsSinceOpen_ = 0;
    socketState = DEDORSocketState::Connect;
    socketopen = true;
    // The sign-in need not wait for the next frame: the connection is open now.
    OnSocketConnected.Raise();
}

void DEDORSocketConnection::OnDisconnected(const std::string& reason) {
    socketState = DEDORSocketState::Disconnect;
    isSocketClosed = true;
    isCanSendRLR = true;
    awaitingSignIn_ = true;
    // Rolls of the time away are checked against the revealed log only, and the card says so.
    if (GS::Inst) dice_events::RecordDrop(GS::Inst->diceLedger);
    engine::log::Info("Socket Disconnected || Disconnected!");
    engine::log::Info("disconnect reason : {}", reason);
    StartReconnectCheck();
}

void DEDORSocketConnection::OnError(const DEDORCustomError& error) {
    socketState = DEDORSocketState::Error;
    // The first failed attempt says so on the terminal; the next ones of the same outage are
    // the reconnection's chatter.
    if (errorsSinceOpen_++ == 0) {
        engine::log::Error("Socket Error");
        engine::log::Info("{}", error.ToString());
    } else {
        engine::log::Debug("Socket Error");
        engine::log::Debug("{}", error.ToString());
    }
    StartReconnectCheck();
}

void DEDORSocketConnection::OnRes(const Json& args) {
    if (!args.is_array() || args.empty() || args[0].is_null()) return;
    std::string text = args[0].is_string() ? args[0].get<std::string>() : args[0].dump();
    if (text.empty()) return;
    socketState = DEDORSocketState::Running;
    Json tree = args[0].is_string() ? Json::parse(text, nullptr, false) : args[0];
    // The heartbeat is the transport's, not the game's: kept, off the terminal.
    const bool heartbeat = tree.is_object() && tree.contains("en") && tree["en"] == "HB";
    if (heartbeat)
        engine::log::Debug("<color=blue>RECEIVE :: </color>{}", MaskForLog(tree).dump());
    else
        engine::log::Info("<color=blue>RECEIVE :: </color>{}", MaskForLog(tree).dump());
    if (tree.is_discarded()) {
        engine::log::Error("RECEIVE : not JSON");
        return;
    }
    DeliverServerMessage(tree);
}

void DEDORSocketConnection::Update() {
    if (!primary_) return;
    // Flags set by callbacks of the previous frame's poll take effect here, in this order.
    FrameStep();
    if (Manager) {
        inPoll_ = true;
        Manager->poll(kMessagesPerFrame);
        inPoll_ = false;
    }
}

void DEDORSocketConnection::FrameStep() {
    while (!jobs.empty()) {
        auto job = std::move(jobs.front());
        jobs.pop_front();
        if (job) job();
    }
    if (socketopen) {
        socketopen = false;
        if (isCanSendRLR) {
            isCanSendRLR = false;
            engine::log::Info("RLR TRUE_______");
            OnSocketOpenCustomCall.Raise();
        }
    }
    if (isSocketClosed) {
        isSocketClosed = false;
        engine::log::Info("socket close________");
        OpenLoadingScreen("Reconnecting..");
    }
}

void DEDORSocketConnection::StartReconnectCheck() {
    reconnectCheck_.Stop();
    reconnectCheck_ = InvokeRepeating(1, 1, [this] { CloseAndReConnectCheck(); });
}

void DEDORSocketConnection::CancelInvokeForSocketCheck() {
    reconnectCheck_.Stop();
}

void DEDORSocketConnection::CheckAndReConnectSocket() {
    if (Manager && Manager->state() == sio::ManagerState::closed) Connect();
}

void DEDORSocketConnection::SendData(const messages::ClientRequest& request) {
    if (DropDuringReplay(fmt::format("\"{}\"", messages::EventOf(request)))) return;
    // A local game answers its own requests, whatever the connection is doing.
    if (RouteRequestLocally(request)) return;
    Emit(messages::Encode(request), &request);
}

// A replay shows a game that is over: the table screen's requests go nowhere.
bool DEDORSocketConnection::DropDuringReplay(const std::string& name) {
    if (!GS::Inst || !GS::Inst->replaying) return false;
    engine::log::Info("Request {} not sent: a replay sends nothing", name);
    return true;
}

void DEDORSocketConnection::SendData(const Json& envelope) {
    Emit(envelope, nullptr);
}

void DEDORSocketConnection::Emit(const Json& jsonData, const messages::ClientRequest* request) {
    const Json* en = jsonData.is_object() && jsonData.contains("en") ? &jsonData["en"] : nullptr;
    const std::string name = en ? en->dump() : std::string("without a name");
    if (DropDuringReplay(name)) return;
    if (awaitingSignIn_ && !GoesBeforeSignIn(en)) {
        engine::log::Info("Request {} not sent: not signed in again since the connection dropped",
                          name);
        return;
    }
    // A credential goes in clear to this device only (cleartext_guard.h).
    if (std::string what = CarriedCredential(jsonData);
        !what.empty() && !CredentialMayGo(address_, what, name))
        return;
    try {
        std::string text = jsonData.dump();
        engine::log::Info("<color=blue>Send : </color>{}<color=blue> event Name: </color>",
                          MaskForLog(jsonData).dump());
        if (!Manager) throw std::runtime_error("no socket manager: the connection never started");
        Manager->emit(LudoEventName(LudoEvents::req), text);
        if (GS::Inst && request) dice_events::RecordSent(*request, GS::Inst->diceLedger);
        // The server answers in a fraction of a millisecond: the frame loop stays awake for it.
        engine::wakeup::AnswerDue();
    } catch (const std::exception& e) {
        engine::log::Error("Exception SendData Methods -> {}", e.what());
    }
}

void DEDORSocketConnection::Retry(const std::string& eventName, std::function<void()> onFailure) {
    engine::log::Info("RetryRequest : {} {} {} {}", eventName, _requestQueue.Count(),
                      requestRetryCount, requestRetryDelay);
    RIZIRequest* r = _requestQueue.Find(eventName);
    if (!r) return;
    if (onFailure && !_onFailure.count(r->EventName)) _onFailure.emplace(r->EventName, onFailure);
    if (r->TryCount < requestRetryCount) {
        ++r->TryCount;
        engine::log::Info("Request Found in Queue, TryCount : {}", r->TryCount);
        StartRoutine(DelayRequest());
        return;
    }
    engine::log::Info("Request send limit exceeded");
    std::string name = r->EventName;
    if (auto it = _onFailure.find(name); it != _onFailure.end() && it->second) {
        engine::log::Info("Invoking onFailure for event {}", name);
        auto fn = it->second;
        fn();
    }
    _requestQueue.Dequeue(name);
}

engine::Routine DEDORSocketConnection::DelayRequest() {
    co_await engine::Seconds(requestRetryDelay);
    engine::log::Info("DelayRequest() : SendDataToSocket");
    Connect();
}

void DEDORSocketConnection::ForceSocketClose() {
    if (!Manager) return;
    socketState = DEDORSocketState::Disconnect;
    Manager->close();
}

void RegisterConnection() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    AddStartupService([](engine::World& w) { CreateSocketConnection(w); });
}

DEDORSocketConnection* CreateSocketConnection(engine::World& world) {
    if (DEDORSocketConnection::instance) return DEDORSocketConnection::instance;
    engine::Node* node = world.persistentRoot().AddChild("DEDORSocketConnection");
    return node->AddComponent<DEDORSocketConnection>();
}

}  // namespace client
