// The game's own bridge calls as a phone makes them, over real JNI: the Java stand-ins
// (tests/android/java) record what they were asked, and the test reads the record.

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "client/core/gs.h"
#include "client/core/in_app_update_manager.h"
#include "client/lobby/google_login_listener.h"
#include "client/lobby/login_plugin.h"
#include "client/net/socket_event_manager.h"
#include "client/services/clipboard_extension.h"
#include "client/services/notification_channels.h"
#include "client/services/share_controller.h"
#include "engine/android_bridge.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/settings.h"
#include "engine/world.h"
#include "test_jvm.h"

namespace {

namespace bridge = engine::android;
using test_jvm::TakeCalls;

class AndroidCallsTest : public test_jvm::JvmTest {
  protected:
    void SetUp() override {
        JvmTest::SetUp();
        // The process id and the test's name keep runs apart: process 812 running the deep link
        // test gets android_calls_812_TheDeepLinkIsTheTextThePluginHolds, so no two tests open the
        // same prefs.db.
        dir_ = std::filesystem::temp_directory_path() /
               ("android_calls_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        settings_ = std::make_unique<engine::Settings>((dir_ / "prefs.db").string());
        // Made current before the global state is created, so whatever that reads through the
        // current settings comes from this test's new file.
        engine::Settings::SetCurrent(settings_.get());
        client::CreateGlobalState(world_);
        // The package list starts empty and readable here, whatever an earlier test installed or
        // hid.
        Java("android.content.pm.PackageManager", "uninstallAll");
        Java("android.content.pm.PackageManager", "hide", {false});
        // Taken last, so that lines logged during set-up cannot satisfy a test's search.
        since_ = engine::log::NextSeq();
    }
    // The current pointer is cleared before its object is destroyed, and the settings are gone
    // before their directory is deleted. world_ is a plain member, so it is destroyed only after
    // this returns: component destructors run when no settings are current.
    void TearDown() override {
        engine::Settings::SetCurrent(nullptr);
        settings_.reset();
        std::filesystem::remove_all(dir_);
        JvmTest::TearDown();
    }
    static bridge::Value Java(const std::string& cls, const std::string& method,
                              const bridge::Args& args = {}) {
        return bridge::Bridge::Get().CallStatic(cls, method, args);
    }

    engine::World world_;
    std::filesystem::path dir_;
    std::unique_ptr<engine::Settings> settings_;
    uint64_t since_ = 0;
};

TEST_F(AndroidCallsTest, TheDeepLinkIsTheTextThePluginHolds) {
    client::GS& gs = *client::GS::Inst;
    // Asked once before the link is set, so the second call also proves that an empty answer is
    // not remembered: the plugin is read again.
    EXPECT_EQ(gs.GetDeepLinkData(), "");
    const std::string link = "https://ludo.example/join?code=QX7K2&type=private";
    Java("com.qzm.deeplink.DeepLinkHelper", "setLink", {link});
    EXPECT_EQ(gs.GetDeepLinkData(), link);
}

TEST_F(AndroidCallsTest, TheShareSheetCarriesTheTextThroughTheChooser) {
    // The two arguments are joined with nothing between them. The space before the address in the
    // expected text is the one that ends the first argument.
    client::ShareController::Share("Your code is: QX7K2. ", "https://ludo.example/j");
    // putExtra's String overload was chosen, the chooser wraps the send intent with its title.
    EXPECT_EQ(TakeCalls(),
              "startActivity action=android.intent.action.CHOOSER type=null package=null "
              "extras={android.intent.extra.INTENT=Intent:{action=android.intent.action.SEND "
              "type=text/plain package=null extras={android.intent.extra.TEXT=String:Your code "
              "is: QX7K2. https://ludo.example/j}}, android.intent.extra.TITLE=CharSequence:invite "
              "Your Friend}");
}

TEST_F(AndroidCallsTest, TheMessengerShareGoesOnlyToTheExactPackageWhenItIsInstalled) {
    EXPECT_FALSE(client::ShareController::CheckIfAppInstalled("com.whatsapp"));
    // The direct check and the share each read the package list, which gives the two recorded
    // lines. With the package absent the share ends there, without a startActivity.
    client::ShareController::WhatsAppShare("m", "u");
    EXPECT_EQ(TakeCalls(), "getInstalledPackages 1\ngetInstalledPackages 1");
    // A package whose name only begins with it does not count.
    Java("android.content.pm.PackageManager", "install", {std::string("com.whatsapp.w4b")});
    Java("android.content.pm.PackageManager", "install", {std::string("org.other")});
    client::ShareController::WhatsAppShare("m", "u");
    EXPECT_EQ(TakeCalls(), "getInstalledPackages 1");
    Java("android.content.pm.PackageManager", "install", {std::string("com.whatsapp")});
    EXPECT_TRUE(client::ShareController::CheckIfAppInstalled("com.whatsapp"));
    // Discards the line left by the check above, so the next record holds the share alone.
    TakeCalls();
    client::ShareController::WhatsAppShare("Join: ", "https://ludo.example/j");
    std::string calls = TakeCalls();
    // Searched in two pieces rather than compared whole, because the list query is recorded as
    // well. The chooser is the intent that is started; the package name must be on the send intent
    // inside it.
    EXPECT_NE(calls.find("startActivity action=android.intent.action.CHOOSER"), std::string::npos)
        << calls;
    EXPECT_NE(calls.find("action=android.intent.action.SEND type=text/plain package=com.whatsapp "
                         "extras={android.intent.extra.TEXT=String:Join: https://ludo.example/j}"),
              std::string::npos)
        << calls;
}

TEST_F(AndroidCallsTest, AnUnreadablePackageListShowsNoShareAndLogsTheJavaError) {
    Java("android.content.pm.PackageManager", "hide", {true});
    // The check lets the bridge's error through to its caller, while the share catches it and only
    // logs. Code that calls the check directly must handle the throw.
    EXPECT_THROW(client::ShareController::CheckIfAppInstalled("com.whatsapp"), bridge::BridgeError);
    client::ShareController::WhatsAppShare("m", "u");
    // Both calls got as far as the Java side, and neither went on to start an activity.
    EXPECT_EQ(TakeCalls(), "getInstalledPackages 1\ngetInstalledPackages 1");
    EXPECT_TRUE(engine::log::Contains(engine::log::Level::Error,
                                      "java.lang.SecurityException: package list not visible",
                                      since_));
}

TEST_F(AndroidCallsTest, NotificationChannelsAreCreatedOnTheActivityOrTheMissingPieceIsLogged) {
    world_.screenRoot().AddChild("Channels")->AddComponent<client::CreateNotificationChannels>();
    // The component does its work when the world steps, so the record is read only after a frame.
    world_.Step(0.016);
    EXPECT_EQ(TakeCalls(), "createNotificationChannels android.app.Activity Quillex Ludo");

    Java("com.mardale.notificationchannel.NotificationChannelCreator", "setAbsent", {true});
    world_.screenRoot().AddChild("Again")->AddComponent<client::CreateNotificationChannels>();
    world_.Step(0.016);
    // Put back before the expectations, since SetUp does not reset this flag and a later test
    // would find the plugin missing.
    Java("com.mardale.notificationchannel.NotificationChannelCreator", "setAbsent", {false});
    EXPECT_EQ(TakeCalls(), "");
    EXPECT_TRUE(engine::log::Contains(engine::log::Level::Error,
                                      "Notification channels: no instance of "
                                      "com.mardale.notificationchannel.NotificationChannelCreator",
                                      since_));
}

TEST_F(AndroidCallsTest, TheInviteCodeGoesToTheClipboardAndTheToastSaysSo) {
    client::ClipboardExtension::CopyToClipboard("QX7K2");
    client::GS::Inst->showAndroidToast();
    EXPECT_EQ(TakeCalls(), "setPrimaryClip Ludo: QX7K2\ntoast 1 Text copied to clipboard");
    // Reads the text back through the engine, which shows that the clipboard really holds it and
    // not only that the call was recorded.
    EXPECT_EQ(engine::platform::GetClipboardText(), "QX7K2");
}

TEST_F(AndroidCallsTest, TheUpdateDownloadIsHandedToThePluginAndItsRefusalIsLogged) {
    client::InAppUpdateManager::updateApkVersion("https://ludo.example/app.apk", "com.ludo.client");
    EXPECT_EQ(TakeCalls(), "enqueueDownload https://ludo.example/app.apk com.ludo.client");
    // The Java side throws on the empty link before it records anything. The bridge turns that
    // into a C++ error, which updateApkVersion catches and logs with the Java class, method and
    // message.
    client::InAppUpdateManager::updateApkVersion("", "com.ludo.client");
    EXPECT_EQ(TakeCalls(), "");
    EXPECT_TRUE(
        engine::log::Contains(engine::log::Level::Error,
                              "InAppUpdateManager.updateApkVersion : android bridge: "
                              "com.mardale.appupdate.AppUpdateManager.enqueueDownload threw "
                              "java.lang.IllegalArgumentException: no download link",
                              since_));
}

TEST_F(AndroidCallsTest, TheLoginPluginIsMadeThenAskedWithItsFiveArgumentsOnceTheNonceHasCome) {
    client::CreateSocketEventManager(world_);
    // Only notes which login is wanted. The plugin is created and called from OnNonce, because the
    // nonce is part of the configuration text it is given.
    client::login_plugin::Call("loginWithGoogleSilently");
    EXPECT_EQ(TakeCalls(), "") << "the server's nonce comes first";
    client::login_plugin::OnNonce("n0nce-1");
    EXPECT_EQ(TakeCalls(),
              "new LoginHelper\nloginWithGoogleSilently GoogleLoginListener "
              "Login_success Login_error " +
                  client::login_plugin::ConfigText("n0nce-1"));
    client::login_plugin::Call("loginWithGoogle");
    client::login_plugin::OnNonce("n0nce-2");
    // A search from position 0 that must return 0 is a prefix test: it shows that a second login
    // makes a new helper, and leaves the arguments after the listener unchecked.
    EXPECT_EQ(TakeCalls().rfind("new LoginHelper\nloginWithGoogle GoogleLoginListener", 0), 0u);
}

TEST_F(AndroidCallsTest, ThePluginsAnswerFromItsOwnThreadReachesTheListenerOnTheFrameThread) {
    client::CreateGoogleLoginListener(world_);
    // The character at the end takes four bytes in UTF-8 but is a surrogate pair in Java, and
    // JNI's modified UTF-8 spells it in six. It comes back unchanged only if the bridge converts
    // properly.
    Java("com.brivell.allinonelogin.LoginHelper", "answerWith",
         {std::string("Login_error"), std::string("No account \xF0\x9F\x98\x80")});
    client::CreateSocketEventManager(world_);
    client::login_plugin::Call("loginWithGoogleSilently");
    client::login_plugin::OnNonce("n0nce-1");
    // Withdraws the programmed answer so that later logins do not receive it. The answer already
    // on its way is still delivered below.
    Java("com.brivell.allinonelogin.LoginHelper", "answerWith", {bridge::Value{}, bridge::Value{}});
    // Posted from the plugin's thread; nothing is delivered until frames run.
    EXPECT_FALSE(engine::log::Contains("Google Login Failed", since_));
    // The listener runs inside these steps, on the thread that steps the world.
    for (int i = 0; i < 3; ++i) world_.Step(0.016);
    EXPECT_TRUE(engine::log::Contains(
        engine::log::Level::Error, "Google Login Failed !! No account \xF0\x9F\x98\x80", since_));
}

}  // namespace
