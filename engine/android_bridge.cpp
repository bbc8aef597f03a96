#include "engine/android_bridge.h"

#include "engine/log.h"

namespace engine::android {

void Fail(const std::string& what) {
    log::Error("android bridge: {}", what);
    throw BridgeError("android bridge: " + what);
}

// The cases follow the order of the alternatives in Value, so a change there must be repeated
// here. A null ObjectPtr still counts as "an object".
const char* KindName(const Value& v) {
    switch (v.index()) {
        case 0:
            return "nothing";
        case 1:
            return "a flag";
        case 2:
            return "an integer";
        case 3:
            return "a text";
        default:
            return "an object";
    }
}

namespace {

template <typename T>
const T& As(const Value& v, const char* want) {
    // The held kind must match exactly: a flag is not read as an integer, nor an integer as a
    // text.
    if (auto* p = std::get_if<T>(&v)) return *p;
    Fail(std::string("expected ") + want + ", got " + KindName(v));
}

}  // namespace

std::string AsString(const Value& v) {
    return As<std::string>(v, "a text");
}
int AsInt(const Value& v) {
    return As<int>(v, "an integer");
}
bool AsBool(const Value& v) {
    return As<bool>(v, "a flag");
}
ObjectPtr AsObject(const Value& v) {
    ObjectPtr o = As<ObjectPtr>(v, "an object");
    // A Value can hold an ObjectPtr that is itself null, which the kind check above lets through.
    if (!o) Fail("expected an object, got null");
    return o;
}

// The pointer AsObject returns is gone when this function ends, so the reference stays good only
// while the value, or another owner, keeps the object alive.
StandIn& AsStandIn(const Value& v) {
    auto* s = dynamic_cast<StandIn*>(AsObject(v).get());
    if (!s) Fail("expected a stand-in object, got a Java object");
    return *s;
}

const std::string& StandIn::className() const {
    return cls_->name;
}

Value StandIn::Call(const std::string& method, const Args& args) {
    auto it = cls_->methods.find(method);
    if (it == cls_->methods.end())
        Fail("no method \"" + method + "\" on class \"" + cls_->name + "\"");
    return it->second(*this, args);
}

Value StandIn::Get(const std::string& field) const {
    auto it = fields.find(field);
    if (it == fields.end()) Fail("no field \"" + field + "\" on class \"" + cls_->name + "\"");
    return it->second;
}

Bridge& Bridge::Get() {
    static Bridge b;
    return b;
}

void Bridge::Register(ClassDef cls) {
    // The name is copied first because the next line moves `cls` away. A class of the same name is
    // replaced, but instances already made keep their old definition through cls_.
    std::string name = cls.name;
    classes_[name] = std::make_shared<const ClassDef>(std::move(cls));
}

void Bridge::Unregister(const std::string& className) {
    classes_.erase(className);
}

void Bridge::UseJava(std::unique_ptr<JavaClasses> java) {
    java_ = std::move(java);
}

bool Bridge::HasClass(const std::string& className) const {
    if (java_) return java_->HasClass(className);
    return classes_.count(className) != 0;
}

std::shared_ptr<const ClassDef> Bridge::Find(const std::string& className) const {
    auto it = classes_.find(className);
    if (it == classes_.end()) Fail("no class \"" + className + "\"");
    return it->second;
}

ObjectPtr Bridge::New(const std::string& className, const Args& args) {
    if (java_) return java_->New(className, args);
    auto cls = Find(className);
    if (!cls->constructor) Fail("class \"" + className + "\" has no constructor");
    auto obj = std::make_shared<StandIn>(cls);
    // The constructor fills in an object that already exists; if it throws, the half-made object
    // is released and the caller gets none.
    cls->constructor(*obj, args);
    return obj;
}

Value Bridge::CallStatic(const std::string& className, const std::string& method,
                         const Args& args) {
    if (java_) return java_->CallStatic(className, method, args);
    auto cls = Find(className);
    auto it = cls->staticMethods.find(method);
    if (it == cls->staticMethods.end())
        Fail("no static method \"" + method + "\" on class \"" + className + "\"");
    return it->second(args);
}

Value Bridge::GetStatic(const std::string& className, const std::string& field) {
    if (java_) return java_->GetStatic(className, field);
    auto cls = Find(className);
    auto it = cls->staticFields.find(field);
    if (it == cls->staticFields.end())
        Fail("no static field \"" + field + "\" on class \"" + className + "\"");
    return it->second;
}

ObjectPtr CurrentActivity() {
    return AsObject(Bridge::Get().GetStatic("com.unity3d.player.UnityPlayer", "currentActivity"));
}

}  // namespace engine::android
