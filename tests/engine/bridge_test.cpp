#include <gtest/gtest.h>

#include <string>

#include "engine/android_bridge.h"
#include "engine/android_platform_classes.h"
#include "engine/node.h"
#include "engine/platform.h"
#include "engine/widgets.h"
#include "engine/world.h"

namespace engine::android {
namespace {

TEST(AndroidBridge, CallsRegisteredStandIns) {
    ClassDef deep;
    deep.name = "com.qzm.deeplink.DeepLinkHelper";
    deep.staticMethods["getDeepLinkData"] = [](const Args&) -> Value {
        return std::string("ludo://join?code=123456");
    };
    ClassDef login;
    login.name = "com.brivell.allinonelogin.LoginHelper";
    // New needs a constructor to be defined, as the next test shows; this one also gives each
    // object its starting count.
    login.constructor = [](StandIn& self, const Args&) { self.fields["calls"] = 0; };
    login.methods["count"] = [](StandIn& self, const Args& a) -> Value {
        self.fields["calls"] = AsInt(self.Get("calls")) + AsInt(a.at(0));
        return self.Get("calls");
    };
    Bridge& b = Bridge::Get();
    b.Register(deep);
    b.Register(login);

    EXPECT_EQ(AsString(b.CallStatic(deep.name, "getDeepLinkData")), "ludo://join?code=123456");
    ObjectPtr o = b.New(login.name);
    EXPECT_EQ(AsInt(o->Call("count", {2})), 2);
    // The field lives in the object between calls: 0 + 2 gives 2, then 2 + 3 gives 5.
    EXPECT_EQ(AsInt(o->Call("count", {3})), 5);
    // The next test expects this very class to be missing, so leaving it registered would break
    // that test in the same process.
    b.Unregister(deep.name);
    b.Unregister(login.name);
}

TEST(AndroidBridge, MissingClassesMembersAndWrongKindsRaise) {
    Bridge& b = Bridge::Get();
    ClassDef c;
    c.name = "com.mardale.appupdate.AppUpdateManager";
    c.staticMethods["enqueueDownload"] = [](const Args& a) -> Value {
        // The last case passes a text here, so the conversion raises before the second argument is
        // looked at.
        AsObject(a.at(0));
        AsString(a.at(1));
        return {};
    };
    b.Register(c);
    struct Case {
        std::function<void()> call;
        std::string message;
    } cases[] = {
        {[&] { b.CallStatic("com.qzm.deeplink.DeepLinkHelper", "getDeepLinkData"); },
         "no class \"com.qzm.deeplink.DeepLinkHelper\""},
        {[&] { b.CallStatic(c.name, "cancel"); }, "no static method \"cancel\""},
        {[&] { b.New(c.name); }, "has no constructor"},
        {[&] { b.GetStatic(c.name, "VERSION"); }, "no static field \"VERSION\""},
        {[&] {
             b.CallStatic(c.name, "enqueueDownload", {std::string("x"), std::string("y")});
         },
         "expected an object, got a text"},
    };
    // Catches by hand instead of using EXPECT_THROW because the message matters too. The failures
    // are non-fatal, so the remaining cases and the Unregister still run.
    for (const auto& k : cases) {
        try {
            k.call();
            ADD_FAILURE() << "no error for " << k.message;
        } catch (const BridgeError& e) {
            EXPECT_NE(std::string(e.what()).find(k.message), std::string::npos) << e.what();
        }
    }
    b.Unregister(c.name);
}

TEST(AndroidBridge, PlatformToastAndShareOnTheDesktop) {
    World world;
    RegisterPlatformClasses();
    Bridge& b = Bridge::Get();
    ObjectPtr activity = CurrentActivity();
    Value toast = b.CallStatic("android.widget.Toast", "makeText",
                               {activity, std::string("Text copied to clipboard"),
                                b.GetStatic("android.widget.Toast", "LENGTH_LONG")});
    // The world is never passed to the bridge, yet the toast appears in it as ordinary nodes.
    AsObject(toast)->Call("show");
    Node* t = world.FindNode("ToastText");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetComponent<Text>()->text, "Text copied to clipboard");
    EXPECT_TRUE(t->IsShown());
    world.Step(4.0);  // a long toast goes after 3.5 s
    world.Step(0.1);
    EXPECT_EQ(world.FindNode("Toast"), nullptr);

    ObjectPtr intent = b.New("android.content.Intent");
    intent->Call("setAction", {b.GetStatic("android.content.Intent", "ACTION_SEND")});
    intent->Call("setType", {std::string("text/plain")});
    intent->Call("putExtra", {b.GetStatic("android.content.Intent", "EXTRA_TEXT"),
                              std::string("Your code is: 123456")});
    // The chooser wraps the intent, and starting it must still find the text inside: on the
    // desktop, sharing ends with the EXTRA_TEXT on the clipboard, not the chooser's title.
    Value chooser = b.CallStatic("android.content.Intent", "createChooser",
                                 {intent, std::string("invite Your Friend")});
    activity->Call("startActivity", {chooser});
    EXPECT_EQ(platform::GetClipboardText(), "Your code is: 123456");

    // No installed packages on the desktop; reading past the end raises.
    ObjectPtr list =
        AsObject(AsObject(activity->Call("getPackageManager"))->Call("getInstalledPackages", {1}));
    // With size 0, even index 0 is past the end.
    EXPECT_EQ(AsInt(list->Call("size")), 0);
    EXPECT_THROW(list->Call("get", {0}), BridgeError);
}

}  // namespace
}  // namespace engine::android
