#include "client/lobby/login_plugin.h"

#include <utility>

#include "client/core/platform_calls.h"
#include "client/core/server_value.h"
#include "client/core/startup_settings.h"
#include "client/lobby/lobby_routes.h"
#include "client/net/other_areas.h"
#include "client/net/socket_event_manager.h"
#include "client/services/web.h"
#include "engine/android_bridge.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/routine.h"
#include "engine/world.h"

namespace client {

namespace bridge = engine::android;

namespace {

// Accepts null, so a failed node lookup can be passed straight in. If several components take
// messages, the first one on the node gets them all.
PluginMessageTarget* FindTarget(engine::Node* node) {
    if (!node) return nullptr;
    for (const auto& c : node->components())
        if (auto* t = dynamic_cast<PluginMessageTarget*>(c.get())) return t;
    return nullptr;
}

// The texts are taken by value because the coroutine goes on after its caller has returned, when
// references to the caller's strings would dangle.
engine::Routine Deliver(engine::World* world, std::string objectName, std::string method,
                        std::string arg) {
    co_await engine::NextFrame();
    // The object is looked up after the wait, so what counts is whether it exists at delivery, not
    // when the message was sent.
    if (PluginMessageTarget* t = FindTarget(world->FindNode(objectName)))
        t->OnPluginMessage(method, arg);
    else
        engine::log::Error("plugin answer {}.{} : no object \"{}\" takes it", objectName, method,
                           objectName);
}

// Both sign-in methods behave alike on the desktop: a configured account signs in at once. Its
// ID token comes from the game server's sandbox identity provider, as a phone gets it from Google,
// addressed to the web client id of the configuration text.
bridge::Value StandInLogin(const bridge::Args& a) {
    if (a.size() != 5) throw bridge::BridgeError("LoginHelper sign-in takes five arguments");
    bridge::AsObject(a[0]);
    const std::string receiver = bridge::AsString(a[1]);
    const Json config = Json::parse(bridge::AsString(a[2]), nullptr, false);
    const std::string success = bridge::AsString(a[3]);
    const std::string failure = bridge::AsString(a[4]);
    auto* world = engine::World::Current();
    if (!world) return {};
    const std::string& account = CurrentStartupSettings().googleAccount;
    if (account.empty()) {
        SendPluginMessage(*world, receiver, failure, "No Google account on this device");
        return {};
    }
    auto member = [&config](const char* key) {
        return config.is_object() && config.contains(key) ? ServerText(config[key]) : std::string();
    };
    Web* web = Web::Inst ? Web::Inst : CreateWeb(*world);
    // The token is made for this sign-in's nonce, as Google makes it for the one the app passes.
    web->Post(login_plugin::IdentityProviderUrl(),
              {{"account", account}, {"aud", member("googleWebAppId")}, {"nonce", member("nonce")}},
              [world, receiver, success, failure](const std::string& body, bool failed) {
                  if (failed)
                      SendPluginMessage(*world, receiver, failure,
                                        "Google sign-in failed: " + body);
                  else
                      SendPluginMessage(*world, receiver, success, body);
              });
    return {};
}

// The sign-in method waiting for its nonce (empty: none).
std::string& WaitingMethod() {
    static std::string method;
    return method;
}

void CallPlugin(const std::string& method, const std::string& nonce) {
    try {
        platform::RegisterPluginStandIns();  // the activity every plugin call passes
        login_plugin::RegisterStandIn();
        bridge::Bridge::Get().New(login_plugin::kClass);  // made with its constructor first
        bridge::Bridge::Get().CallStatic(
            login_plugin::kClass, method,
            {bridge::CurrentActivity(), std::string(login_plugin::kReceiver),
             login_plugin::ConfigText(nonce), std::string("Login_success"),
             std::string("Login_error")});
    } catch (const std::exception& e) {
        engine::log::Error("{}.{} : {}", login_plugin::kClass, method, e.what());
    }
}

}  // namespace

void SendPluginMessage(engine::World& world, const std::string& objectName,
                       const std::string& method, const std::string& arg) {
    world.scheduler().Start(Deliver(&world, objectName, method, arg));
}

namespace login_plugin {

std::string ConfigText(const std::string& nonce) {
    Json c = Json::object();
    c["appId"] = "sandbox-android-app-id";
    c["api_key"] = "sandbox-api-key";
    c["firebase_url"] = "https://sandbox-project.invalid";
    c["project_id"] = "sandbox-project";
    c["storage_bucket"] = "sandbox-project.invalid";
    c["googleWebAppId"] = "sandbox-web-client-id";
    c["nonce"] = nonce;
    return c.dump();
}

void Call(const std::string& method) {
    // The game server takes only an identity token made for a nonce it gave this connection:
    // the plugin is called once that nonce has come (OnNonce).
    if (!SocketEventManager::Inst) {
        link::Skipped("SocketEventManager.GETNONCE");
        return;
    }
    RegisterLobbyRoutes();  // the nonce comes back through the lobby's handlers
    WaitingMethod() = method;
    link::SendData(SocketEventManager::Inst->GETNONCE());
}

void OnNonce(const std::string& nonce) {
    std::string method = std::exchange(WaitingMethod(), std::string());
    if (method.empty()) {
        engine::log::Info("GETNONCE : no Google sign-in is waiting for it");
        return;
    }
    CallPlugin(method, nonce);
}

void RegisterStandIn() {
    auto& b = bridge::Bridge::Get();
    if (b.HasClass(kClass)) return;
    bridge::ClassDef c;
    c.name = kClass;
    c.constructor = [](bridge::StandIn&, const bridge::Args&) {};
    c.staticMethods["loginWithGoogle"] = StandInLogin;
    c.staticMethods["loginWithGoogleSilently"] = StandInLogin;
    b.Register(std::move(c));
}

std::string IdentityProviderUrl() {
    return ConfigBaseUrl(CurrentStartupSettings()) + "/sandbox/google/token";
}

}  // namespace login_plugin

}  // namespace client
