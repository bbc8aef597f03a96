#pragma once

// The maker's Google login plugin "com.brivell.allinonelogin.LoginHelper", reached through the
// Android bridge, and the way its answers come back: the plugin later calls the named method of
// the object with the given name, with one text argument (the sign-in result, or an error text).
//
//   login_plugin::Call("loginWithGoogleSilently");   // later: GoogleLoginListener.Login_success
//
// The game server takes an identity token only when it was made for a nonce the server gave this
// connection: Call first asks for one ("GETNONCE"), and the plugin is called when it comes
// (OnNonce), with the nonce in the configuration text for the plugin to hand to Google.
//
// On the desktop a stand-in class plays the plugin: it answers with the account of
// `--google-account`, or with an error text when none is set. The answer, a Google result
// {"idToken", "gid", "ue", "name", "image"}, comes from the game server's sandbox identity
// provider (POST /sandbox/google/token), which signs the ID token ("idToken") for the nonce, as
// Google does.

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

// The configuration text passed to every call: the cloud project's ids (deployment values), then
// the added member "nonce", the sign-in's nonce that the identity token must carry.
std::string ConfigText(const std::string& nonce);
// Asks the server for a sign-in nonce; its answer calls "loginWithGoogle" or
// "loginWithGoogleSilently" with the five arguments (a bridge error is logged).
void Call(const std::string& method);
// The server's "GETNONCE" answer: the waiting sign-in calls the plugin now.
void OnNonce(const std::string& nonce);

// Registers the desktop stand-in class with the bridge unless a class of that name is there.
void RegisterStandIn();
// Where the stand-in asks for the sign-in result: the sandbox identity provider.
std::string IdentityProviderUrl();

}  // namespace login_plugin

}  // namespace client
