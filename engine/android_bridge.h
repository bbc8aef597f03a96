#pragma once

// The bridge to Android classes, called by class name and member name as the plugin contracts
// are written. The classes come from one of two places:
//  - a Java runtime, once one is handed over with UseJava(): on the phone, and in tests that
//    start a Java VM (engine/android_jni.h, the JNI back end);
//  - otherwise desktop stand-ins registered here (the game registers its plugins' stand-ins;
//    android_platform_classes.h registers the platform's own). While a Java runtime serves the
//    calls, registered stand-ins are not consulted.
//
// Errors: a missing class, constructor, method or field, an argument of the wrong kind, or a Java
// exception throws engine::android::BridgeError (a std::runtime_error whose what() names the class
// and member, e.g. "android bridge: no method \"foo\" on class \"com.x.Y\""). The caller sees it
// exactly as the Android bridge raises its error.
//
//   auto& bridge = engine::android::Bridge::Get();
//   std::string link = AsString(bridge.CallStatic("com.qzm.deeplink.DeepLinkHelper",
//                                                 "getDeepLinkData", {}));

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace engine::android {

class Object;
using ObjectPtr = std::shared_ptr<Object>;
// Nothing (void, or a null reference), a boolean, an int, a text, an object.
using Value = std::variant<std::monostate, bool, int, std::string, ObjectPtr>;
using Args = std::vector<Value>;

class BridgeError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Typed reads of a value; a value of another kind throws BridgeError.
std::string AsString(const Value& v);
int AsInt(const Value& v);
bool AsBool(const Value& v);
ObjectPtr AsObject(const Value& v);
// "nothing", "a flag", "an integer", "a text" or "an object": how errors name a value's kind.
const char* KindName(const Value& v);

// Logs and throws the bridge's error: "android bridge: " + what.
[[noreturn]] void Fail(const std::string& what);

// An instance of a class: a stand-in's, or a Java object held by the JNI back end.
class Object {
  public:
    virtual ~Object() = default;
    virtual const std::string& className() const = 0;
    virtual Value Call(const std::string& method, const Args& args = {}) = 0;
    virtual Value Get(const std::string& field) const = 0;
};

struct ClassDef;

// An instance of a desktop stand-in class, with its own fields.
class StandIn : public Object {
  public:
    explicit StandIn(std::shared_ptr<const ClassDef> cls) : cls_(std::move(cls)) {}
    const std::string& className() const override;
    Value Call(const std::string& method, const Args& args = {}) override;
    Value Get(const std::string& field) const override;
    std::map<std::string, Value> fields;

  private:
    std::shared_ptr<const ClassDef> cls_;
};

// The stand-in behind a value (stand-in methods take their object arguments this way).
StandIn& AsStandIn(const Value& v);

using StaticMethod = std::function<Value(const Args&)>;
using Method = std::function<Value(StandIn& self, const Args&)>;

struct ClassDef {
    std::string name;
    // Made by New(); absent: the class cannot be constructed.
    std::function<void(StandIn& self, const Args&)> constructor;
    std::map<std::string, StaticMethod> staticMethods;
    std::map<std::string, Method> methods;
    std::map<std::string, Value> staticFields;
};

// The classes of a Java runtime (the JNI back end implements it).
class JavaClasses {
  public:
    virtual ~JavaClasses() = default;
    virtual bool HasClass(const std::string& className) = 0;
    virtual ObjectPtr New(const std::string& className, const Args& args) = 0;
    virtual Value CallStatic(const std::string& className, const std::string& method,
                             const Args& args) = 0;
    virtual Value GetStatic(const std::string& className, const std::string& field) = 0;
};

class Bridge {
  public:
    static Bridge& Get();

    void Register(ClassDef cls);
    void Unregister(const std::string& className);

    // From now on every call goes to the Java runtime `java`; null goes back to the stand-ins.
    void UseJava(std::unique_ptr<JavaClasses> java);
    // Whether the calls reach a Java runtime (a phone, or a test's Java VM).
    bool OnJava() const { return java_ != nullptr; }

    bool HasClass(const std::string& className) const;
    ObjectPtr New(const std::string& className, const Args& args = {});
    Value CallStatic(const std::string& className, const std::string& method,
                     const Args& args = {});
    Value GetStatic(const std::string& className, const std::string& field);

  private:
    std::shared_ptr<const ClassDef> Find(const std::string& className) const;
    std::map<std::string, std::shared_ptr<const ClassDef>> classes_;
    std::unique_ptr<JavaClasses> java_;
};

// "com.unity3d.player.UnityPlayer".currentActivity, the activity every plugin call passes.
ObjectPtr CurrentActivity();

}  // namespace engine::android
