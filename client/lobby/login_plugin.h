#pragma once

// The maker's Google login plugin "com.brivell.allinonelogin.LoginHelper" and the way its answers
// come back: the plugin later calls the named method of the object with the given name, with one
// text argument (the sign-in result, or an error text).
//
//   login_plugin::Call("loginWithGoogleSilently");   // answers GoogleLoginListener.Login_success
//
// On the desktop a stand-in plays the plugin: it answers with the account of `--google-account`
// (a Google result {"name", "ue", "gid", "image"}), or with an error text when none is set.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace client {

// A component that takes a plugin's answers by method name (on an object the plugin names).
class PluginMessageTarget {
  public:
    virtual ~PluginMessageTarget() = default;
    virtual void OnPluginMessage(const std::string& method, const std::string& arg) = 0;
};

// Delivers `arg` to `method` of the object named `objectName` on the next frame (the frame
// thread), as a plugin's answer; logs and drops it when no such object takes messages.
void SendPluginMessage(engine::World& world, const std::string& objectName,
                       const std::string& method, const std::string& arg);

// The plugin's static methods, as the bridge would call them.
class LoginHelper {
  public:
    virtual ~LoginHelper() = default;
    // args: activity, receiving object, configuration text, success method, failure method.
    virtual void Call(const std::string& method, const std::vector<std::string>& args) = 0;
};

namespace login_plugin {

constexpr const char* kClass = "com.brivell.allinonelogin.LoginHelper";
constexpr const char* kReceiver = "GoogleLoginListener";

// The configuration text passed to every call (the cloud project's ids; deployment values).
std::string ConfigText();
// Calls "loginWithGoogle" or "loginWithGoogleSilently" with the five arguments.
void Call(const std::string& method);

// The plugin in use: the desktop stand-in unless a test or the platform sets another.
LoginHelper& Current();
void SetCurrent(std::unique_ptr<LoginHelper> helper);

// The desktop stand-in's answer for an account address: the Google result text.
std::string GoogleResultFor(const std::string& account);

}  // namespace login_plugin

}  // namespace client
