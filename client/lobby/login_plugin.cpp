#include "client/lobby/login_plugin.h"

#include <cstdint>

#include "client/app/options.h"
#include "client/core/server_value.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/routine.h"
#include "engine/world.h"

namespace client {

namespace {

PluginMessageTarget* FindTarget(engine::Node* node) {
    if (!node) return nullptr;
    for (const auto& c : node->components())
        if (auto* t = dynamic_cast<PluginMessageTarget*>(c.get())) return t;
    return nullptr;
}

engine::Routine Deliver(engine::World* world, std::string objectName, std::string method,
                        std::string arg) {
    co_await engine::NextFrame();
    if (PluginMessageTarget* t = FindTarget(world->FindNode(objectName)))
        t->OnPluginMessage(method, arg);
    else
        engine::log::Error("plugin message {}.{} : no object \"{}\" takes it", objectName, method,
                           objectName);
}

// Plays the plugin on the desktop: a configured account signs in, interactive or silent alike.
class DesktopLoginHelper : public LoginHelper {
  public:
    void Call(const std::string& method, const std::vector<std::string>& args) override {
        if (args.size() < 5) {
            engine::log::Error("{}.{} : expects 5 arguments", login_plugin::kClass, method);
            return;
        }
        auto* world = engine::World::Current();
        if (!world) return;
        const std::string& account = CurrentOptions().googleAccount;
        if (method != "loginWithGoogle" && method != "loginWithGoogleSilently") {
            engine::log::Error("{}.{} : no such method", login_plugin::kClass, method);
            return;
        }
        if (account.empty()) {
            SendPluginMessage(*world, args[1], args[4], "No Google account on this device");
            return;
        }
        SendPluginMessage(*world, args[1], args[3], login_plugin::GoogleResultFor(account));
    }
};

std::unique_ptr<LoginHelper>& Slot() {
    static std::unique_ptr<LoginHelper> helper = std::make_unique<DesktopLoginHelper>();
    return helper;
}

}  // namespace

void SendPluginMessage(engine::World& world, const std::string& objectName,
                       const std::string& method, const std::string& arg) {
    world.scheduler().Start(Deliver(&world, objectName, method, arg));
}

namespace login_plugin {

std::string ConfigText() {
    Json c = Json::object();
    c["appId"] = "sandbox-android-app-id";
    c["api_key"] = "sandbox-api-key";
    c["firebase_url"] = "https://sandbox-project.invalid";
    c["project_id"] = "sandbox-project";
    c["storage_bucket"] = "sandbox-project.invalid";
    c["googleWebAppId"] = "sandbox-web-client-id";
    return c.dump();
}

void Call(const std::string& method) {
    engine::log::Info("{}.{}", kClass, method);
    Current().Call(method,
                   {"currentActivity", kReceiver, ConfigText(), "Login_success", "Login_error"});
}

LoginHelper& Current() {
    return *Slot();
}

void SetCurrent(std::unique_ptr<LoginHelper> helper) {
    Slot() = helper ? std::move(helper) : std::make_unique<DesktopLoginHelper>();
}

std::string GoogleResultFor(const std::string& account) {
    // A stable account id per address, as Google's would be.
    uint64_t h = 1469598103934665603ull;  // FNV-1a: the same id on every run and machine
    for (unsigned char c : account) h = (h ^ c) * 1099511628211ull;
    const std::string name = account.substr(0, account.find('@'));
    Json r = Json::object();
    r["name"] = name;
    r["ue"] = account;
    r["gid"] = std::to_string(100000000000ull + h % 900000000000ull);
    r["image"] = "";
    return r.dump();
}

}  // namespace login_plugin

}  // namespace client
