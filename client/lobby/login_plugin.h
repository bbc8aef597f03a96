#pragma once

// The maker's Google login plugin "com.brivell.allinonelogin.LoginHelper", reached through the
// Android bridge, and the way its answers come back: the plugin later calls the named method of
// the object with the given name, with one text argument (the sign-in result, or an error text).
//
//   login_plugin::Call("loginWithGoogleSilently");   // later: GoogleLoginListener.Login_success
//
// On the desktop a stand-in class plays the plugin: it answers with the account of
// `--google-account`, or with an error text when none is set. The answer, a Google result
// {"idToken", "gid", "ue", "name", "image"}, comes from the game server's sandbox identity
// provider (POST /sandbox/google/token), which signs the ID token ("idToken") as Google does.

#include <string>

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

namespace login_plugin {

constexpr const char* kClass = "com.brivell.allinonelogin.LoginHelper";
constexpr const char* kReceiver = "GoogleLoginListener";

// The configuration text passed to every call (the cloud project's ids; deployment values).
std::string ConfigText();
// Calls "loginWithGoogle" or "loginWithGoogleSilently" with the five arguments; a bridge error
// is logged.
void Call(const std::string& method);

// Registers the desktop stand-in class with the bridge unless a class of that name is there.
void RegisterStandIn();
// Where the stand-in asks for the sign-in result: the sandbox identity provider.
std::string IdentityProviderUrl();

}  // namespace login_plugin

}  // namespace client
