/*
 * Builds tables of lambdas that answer the bridge's calls on the desktop, and registers them
 * unless real Java classes serve. An object's state is a map of named fields: the intent's setters
 * fill it, and startActivity reads the shared text back out of it. Arguments are fetched through
 * Arg, so a call with too few of them ends in a BridgeError and not in a read past the end.
 */
#include "engine/android_platform_classes.h"

#include "engine/android_bridge.h"
#include "engine/log.h"
#include "engine/platform.h"

namespace engine::android {

namespace {

// Counts from 0; the reference points into the caller's Args and lives no longer than they do.
const Value& Arg(const Args& a, size_t i) {
    if (i >= a.size()) throw BridgeError("android bridge: missing argument " + std::to_string(i));
    return a[i];
}

// The installed-package list; on the desktop it is empty.
ClassDef ListClass() {
    ClassDef c;
    c.name = "java.util.List";
    c.constructor = [](StandIn&, const Args&) {};
    c.methods["size"] = [](StandIn&, const Args&) -> Value { return 0; };
    c.methods["get"] = [](StandIn&, const Args& a) -> Value {
        throw BridgeError("android bridge: list index " + std::to_string(AsInt(Arg(a, 0))) +
                          " out of range");
    };
    return c;
}

ClassDef PackageManagerClass() {
    ClassDef c;
    c.name = "android.content.pm.PackageManager";
    c.constructor = [](StandIn&, const Args&) {};
    c.methods["getInstalledPackages"] = [](StandIn&, const Args& a) -> Value {
        // The flags are read just to insist on the argument; their value changes nothing.
        AsInt(Arg(a, 0));
        return Bridge::Get().New("java.util.List");
    };
    return c;
}

ClassDef ActivityClass() {
    ClassDef c;
    c.name = "android.app.Activity";
    c.constructor = [](StandIn&, const Args&) {};
    c.methods["getPackageManager"] = [](StandIn&, const Args&) -> Value {
        return Bridge::Get().New("android.content.pm.PackageManager");
    };
    c.methods["startActivity"] = [](StandIn&, const Args& a) -> Value {
        StandIn& intent = AsStandIn(Arg(a, 0));
        // This key is the value of the intent's EXTRA_TEXT, under which putExtra files the text.
        // An intent without it shares an empty text.
        auto it = intent.fields.find("android.intent.extra.TEXT");
        std::string text = it != intent.fields.end() ? AsString(it->second) : "";
        log::Info("share: {}", text);
        platform::SetClipboardText(text);
        platform::ShowToast("Copied to the clipboard");
        return {};
    };
    return c;
}

ClassDef ToastClass() {
    ClassDef c;
    c.name = "android.widget.Toast";
    c.staticFields["LENGTH_SHORT"] = 0;
    c.staticFields["LENGTH_LONG"] = 1;
    c.constructor = [](StandIn&, const Args&) {};
    c.staticMethods["makeText"] = [](const Args& a) -> Value {
        AsObject(Arg(a, 0));
        ObjectPtr t = Bridge::Get().New("android.widget.Toast");
        AsStandIn(t).fields["text"] = AsString(Arg(a, 1));
        AsStandIn(t).fields["duration"] = AsInt(Arg(a, 2));
        return t;
    };
    c.methods["show"] = [](StandIn& self, const Args&) -> Value {
        // LENGTH_SHORT (0) gives 2.0; LENGTH_LONG (1), or any other nonzero duration, gives 3.5.
        platform::ShowToast(AsString(self.Get("text")), AsInt(self.Get("duration")) ? 3.5 : 2.0);
        return {};
    };
    return c;
}

ClassDef IntentClass() {
    ClassDef c;
    c.name = "android.content.Intent";
    c.staticFields["ACTION_SEND"] = std::string("android.intent.action.SEND");
    c.staticFields["EXTRA_TEXT"] = std::string("android.intent.extra.TEXT");
    c.constructor = [](StandIn&, const Args&) {};
    // Makes a setter for one field. The lambda keeps the bare pointer, so the name must outlive
    // the class definition, as the string literals below do.
    auto setter = [](const char* field) {
        return [field](StandIn& self, const Args& a) -> Value {
            self.fields[field] = AsString(Arg(a, 0));
            return {};
        };
    };
    c.methods["setAction"] = setter("action");
    c.methods["setType"] = setter("type");
    c.methods["setPackage"] = setter("package");
    c.methods["putExtra"] = [](StandIn& self, const Args& a) -> Value {
        self.fields[AsString(Arg(a, 0))] = AsString(Arg(a, 1));
        return {};
    };
    c.staticMethods["createChooser"] = [](const Args& a) -> Value {
        StandIn& intent = AsStandIn(Arg(a, 0));
        ObjectPtr chooser = Bridge::Get().New("android.content.Intent");
        // The copied fields carry the text extra along, so startActivity shares the same text
        // whether it is given the intent or its chooser.
        AsStandIn(chooser).fields = intent.fields;
        AsStandIn(chooser).fields["title"] = AsString(Arg(a, 1));
        return chooser;
    };
    return c;
}

}  // namespace

void RegisterPlatformClasses() {
    Bridge& b = Bridge::Get();
    if (b.OnJava()) return;  // the platform's own classes serve
    b.Register(ListClass());
    b.Register(PackageManagerClass());
    b.Register(ActivityClass());
    b.Register(ToastClass());
    b.Register(IntentClass());
    ClassDef player;
    player.name = "com.unity3d.player.UnityPlayer";
    // Creates the activity by name, so this line stays after the registration of ActivityClass().
    player.staticFields["currentActivity"] = b.New("android.app.Activity");
    b.Register(std::move(player));
}

}  // namespace engine::android
