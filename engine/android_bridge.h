#pragma once

// The bridge to Android classes, called by class name and method name as the plugin contracts
// are written. On the desktop the classes are stand-ins registered here (the game registers its
// plugins' stand-ins; android_platform_classes.h registers the platform's own).
//
// Errors: a missing class, constructor, method or field, or an argument of the wrong kind, throws
// engine::android::BridgeError (a std::runtime_error whose what() names the class and member,
// e.g. "android bridge: no method \"foo\" on class \"com.x.Y\""). The caller sees it exactly as
// the Android bridge raises its error.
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

struct ClassDef;

// An instance of a stand-in class, with its own fields.
class Object {
  public:
    Object(std::shared_ptr<const ClassDef> cls) : cls_(std::move(cls)) {}
    const std::string& className() const;
    Value Call(const std::string& method, const Args& args = {});
    Value Get(const std::string& field) const;
    std::map<std::string, Value> fields;

  private:
    std::shared_ptr<const ClassDef> cls_;
};

using StaticMethod = std::function<Value(const Args&)>;
using Method = std::function<Value(Object& self, const Args&)>;

struct ClassDef {
    std::string name;
    // Made by New(); absent: the class cannot be constructed.
    std::function<void(Object& self, const Args&)> constructor;
    std::map<std::string, StaticMethod> staticMethods;
    std::map<std::string, Method> methods;
    std::map<std::string, Value> staticFields;
};

class Bridge {
  public:
    static Bridge& Get();

    void Register(ClassDef cls);
    void Unregister(const std::string& className);
    bool HasClass(const std::string& className) const;

    ObjectPtr New(const std::string& className, const Args& args = {});
    Value CallStatic(const std::string& className, const std::string& method,
                     const Args& args = {});
    Value GetStatic(const std::string& className, const std::string& field);

  private:
    std::shared_ptr<const ClassDef> Find(const std::string& className) const;
    std::map<std::string, std::shared_ptr<const ClassDef>> classes_;
};

// "com.unity3d.player.UnityPlayer".currentActivity, the activity every plugin call passes.
ObjectPtr CurrentActivity();

}  // namespace engine::android
