/*
 * Carries bridge calls into a Java VM by finding classes, methods and fields through Java
 * reflection and then calling them by their JNI ids. UseJavaVM must run first: it sets gVm and
 * gRuntime, which the rest relies on, and then installs JniClasses in the Bridge. A call gets its
 * thread's JNIEnv from Env, opens a LocalFrame, picks a member by the kinds of its arguments,
 * converts them, invokes it and turns the result into a Value. Objects that outlive the frame are
 * held by global references in JavaObject, and pending Java exceptions are cleared before they
 * become bridge errors. Method choices and loaded classes are cached behind mutexes, since calls
 * may come from several threads.
 */
#include "engine/android_jni.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/android_bridge.h"
#include "engine/android_messages.h"
#include "engine/utf16.h"

namespace engine::android::jni {

namespace {

constexpr jint kVersion = JNI_VERSION_1_6;
constexpr jint kStatic = 0x0008;    // java.lang.reflect.Modifier.STATIC
constexpr jint kAbstract = 0x0400;  // ABSTRACT (interfaces are abstract too)

// Set by UseJavaVM and read by Env on whichever thread makes a call.
JavaVM* gVm = nullptr;

// A native thread this back end attached, detached again when the thread ends.
struct Attachment {
    // True only where Env did the attaching. A thread that Java started, or that was attached
    // elsewhere, must not be detached from here.
    bool ours = false;
    ~Attachment() {
        if (ours && gVm) gVm->DetachCurrentThread();
    }
};
thread_local Attachment tAttachment;

// Every local reference made inside one bridge call goes when the call returns or throws.
class LocalFrame {
  public:
    explicit LocalFrame(JNIEnv* env) : env_(env) {
        // On failure the VM leaves an exception pending, which is cleared so that only the C++
        // error remains. As the constructor then throws, the destructor does not run and no frame
        // is popped that was never pushed.
        if (env_->PushLocalFrame(32) != 0) {
            env_->ExceptionClear();
            Fail("out of Java local references");
        }
    }
    // The null argument carries no reference out of the frame, so whatever must survive has to be
    // a global reference or a C++ value by now.
    ~LocalFrame() { env_->PopLocalFrame(nullptr); }
    // A copy would pop the same frame twice.
    LocalFrame(const LocalFrame&) = delete;
    LocalFrame& operator=(const LocalFrame&) = delete;

  private:
    JNIEnv* env_;
};

jstring NewText(JNIEnv* env, const std::string& text);
std::string ReadText(JNIEnv* env, jstring s);

// What a Java exception says of itself (its toString()), the exception cleared.
std::string Describe(JNIEnv* env, jthrowable t);

// A pending Java exception becomes the bridge's error: "<what> threw <exception>".
void Check(JNIEnv* env, const std::string& what) {
    if (!env->ExceptionCheck()) return;
    jthrowable t = env->ExceptionOccurred();
    // Cleared before Describe runs, because Describe calls toString() and Java methods may not be
    // called with an exception pending. The local reference `t` stays usable after the clear.
    env->ExceptionClear();
    Fail(what + " threw " + Describe(env, t));
}

// A pending exception that only means "not there": cleared, and true.
bool Cleared(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

// The kinds of Java types the bridge carries.
enum class Kind { Void, Boolean, Int, Short, Byte, Char, Reference, Other };

// The reflection the back end looks things up with, found once.
struct Reflection {
    // Global references, because these classes are used from many calls and threads, long after
    // the constructor's local frame is gone.
    jclass classClass, stringClass, throwableClass, notFound, noDefinition;
    jmethodID forName, getName, getMethods, getConstructors, getField, classModifiers,
        throwableToString;
    jmethodID methodName, methodParameters, methodReturn, methodModifiers;
    jmethodID constructorParameters;
    jmethodID fieldType, fieldModifiers;
    // A global reference, or null, in which case Class.forName searches the bootstrap loader.
    jobject loader;
};

// What the back end looks up once and shares between threads. The reflection ids are written only
// in the constructor, so they are read without a lock; the class map grows later and needs one.
class Runtime {
  public:
    Runtime(JNIEnv* env, jobject loader);
    const Reflection& r() const { return r_; }
    // The class named `name` (a global reference), or null when there is none.
    jclass FindClass(JNIEnv* env, const std::string& name);

  private:
    Reflection r_{};
    // Guards classes_ alone.
    std::mutex mutex_;
    // Entries are not removed, so callers may use a class returned from here without taking a
    // reference of their own.
    std::map<std::string, jclass> classes_;
};

// Null until UseJavaVM has built it; Rt turns that state into a bridge error.
std::unique_ptr<Runtime> gRuntime;

Runtime& Rt() {
    if (!gRuntime) Fail("no Java VM");
    return *gRuntime;
}

jclass GlobalClass(JNIEnv* env, const char* name) {
    // Takes the JNI form of the name with slashes ("java/lang/String"), unlike Runtime::FindClass,
    // which takes the dotted form.
    jclass local = env->FindClass(name);
    if (!local) {
        env->ExceptionClear();
        Fail(std::string("the Java VM has no class ") + name);
    }
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    return global;
}

jmethodID MethodId(JNIEnv* env, jclass c, const char* name, const char* sig, bool isStatic) {
    jmethodID id = isStatic ? env->GetStaticMethodID(c, name, sig) : env->GetMethodID(c, name, sig);
    if (!id) {
        // A failed lookup leaves a Java error pending, which would spoil the JNI calls that come
        // after it.
        env->ExceptionClear();
        Fail(std::string("the Java VM has no method ") + name + sig);
    }
    return id;
}

Runtime::Runtime(JNIEnv* env, jobject loader) {
    // The reflection classes fetched below as local references are needed only to look up ids, so
    // they may go with this frame.
    LocalFrame frame(env);
    r_.classClass = GlobalClass(env, "java/lang/Class");
    r_.stringClass = GlobalClass(env, "java/lang/String");
    r_.throwableClass = GlobalClass(env, "java/lang/Throwable");
    r_.notFound = GlobalClass(env, "java/lang/ClassNotFoundException");
    r_.noDefinition = GlobalClass(env, "java/lang/NoClassDefFoundError");
    jclass method = env->FindClass("java/lang/reflect/Method");
    jclass constructor = env->FindClass("java/lang/reflect/Constructor");
    jclass field = env->FindClass("java/lang/reflect/Field");
    jclass thread = env->FindClass("java/lang/Thread");
    if (!method || !constructor || !field || !thread) {
        env->ExceptionClear();
        Fail("the Java VM has no reflection");
    }
    const jclass c = r_.classClass;
    // The forName with three arguments is used because it lets the class loader be chosen; the one
    // with a single argument would take the caller's.
    r_.forName = MethodId(env, c, "forName",
                          "(Ljava/lang/String;ZLjava/lang/ClassLoader;)Ljava/lang/Class;", true);
    r_.getName = MethodId(env, c, "getName", "()Ljava/lang/String;", false);
    r_.getMethods = MethodId(env, c, "getMethods", "()[Ljava/lang/reflect/Method;", false);
    r_.getConstructors =
        MethodId(env, c, "getConstructors", "()[Ljava/lang/reflect/Constructor;", false);
    r_.getField =
        MethodId(env, c, "getField", "(Ljava/lang/String;)Ljava/lang/reflect/Field;", false);
    r_.classModifiers = MethodId(env, c, "getModifiers", "()I", false);
    r_.throwableToString =
        MethodId(env, r_.throwableClass, "toString", "()Ljava/lang/String;", false);
    r_.methodName = MethodId(env, method, "getName", "()Ljava/lang/String;", false);
    r_.methodParameters = MethodId(env, method, "getParameterTypes", "()[Ljava/lang/Class;", false);
    r_.methodReturn = MethodId(env, method, "getReturnType", "()Ljava/lang/Class;", false);
    r_.methodModifiers = MethodId(env, method, "getModifiers", "()I", false);
    r_.constructorParameters =
        MethodId(env, constructor, "getParameterTypes", "()[Ljava/lang/Class;", false);
    r_.fieldType = MethodId(env, field, "getType", "()Ljava/lang/Class;", false);
    r_.fieldModifiers = MethodId(env, field, "getModifiers", "()I", false);
    // Without a loader from the caller, the current thread's context class loader serves. A loader
    // is needed because a lookup from a native thread may otherwise see only the system's classes
    // and miss the app's own.
    if (!loader) {
        jmethodID current = MethodId(env, thread, "currentThread", "()Ljava/lang/Thread;", true);
        jmethodID context =
            MethodId(env, thread, "getContextClassLoader", "()Ljava/lang/ClassLoader;", false);
        jobject t = env->CallStaticObjectMethod(thread, current);
        Check(env, "Thread.currentThread");
        loader = env->CallObjectMethod(t, context);
        Check(env, "Thread.getContextClassLoader");
    }
    // Both a loader passed in and one found above are made global, since later lookups on other
    // threads use it.
    r_.loader = loader ? env->NewGlobalRef(loader) : nullptr;
}

jclass Runtime::FindClass(JNIEnv* env, const std::string& name) {
    {
        // The lock covers the map lookup only. Loading a class can run its static initialisers,
        // and that Java code must not run while the mutex is held.
        std::lock_guard lock(mutex_);
        auto it = classes_.find(name);
        if (it != classes_.end()) return it->second;
    }
    LocalFrame frame(env);
    jstring jname = NewText(env, name);
    // Initialised as Class.forName(name) does, so its static members are ready through the ids
    // reflection gives.
    auto local = static_cast<jclass>(
        env->CallStaticObjectMethod(r_.classClass, r_.forName, jname, JNI_TRUE, r_.loader));
    if (env->ExceptionCheck()) {
        jthrowable t = env->ExceptionOccurred();
        env->ExceptionClear();
        // These two mean the class is absent, which the caller learns as null. Another exception,
        // such as one from a static initialiser, is a real failure and is raised. Absence is not
        // cached, so the next request asks Java again.
        if (env->IsInstanceOf(t, r_.notFound) || env->IsInstanceOf(t, r_.noDefinition))
            return nullptr;
        Fail("loading class \"" + name + "\" threw " + Describe(env, t));
    }
    if (!local) return nullptr;
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    std::lock_guard lock(mutex_);
    // Two threads may load the same class at once. The first entry stays, and the later thread
    // drops its own global reference and returns the stored one.
    auto [it, added] = classes_.emplace(name, global);
    if (!added) env->DeleteGlobalRef(global);
    return it->second;
}

jstring NewText(JNIEnv* env, const std::string& text) {
    // Goes through UTF-16 because JNI's own UTF-8 functions use a modified form that encodes
    // characters above U+FFFF differently. The length passed counts UTF-16 units: U+1F600 is one
    // character but counts as 2.
    std::u16string u = Utf8ToUtf16(text);
    jstring s =
        env->NewString(reinterpret_cast<const jchar*>(u.data()), static_cast<jsize>(u.size()));
    Check(env, "a new Java string");
    return s;
}

std::string ReadText(JNIEnv* env, jstring s) {
    // A null reference reads as empty text, so a caller that must tell the two apart has to test
    // for null first, as FromReference does.
    if (!s) return {};
    jsize n = env->GetStringLength(s);
    std::u16string u(static_cast<std::size_t>(n), u'\0');
    // Copies into our own buffer, so there is nothing to release afterwards. `n` counts UTF-16
    // units, not bytes.
    env->GetStringRegion(s, 0, n, reinterpret_cast<jchar*>(u.data()));
    Check(env, "reading a Java string");
    return Utf16ToUtf8(u);
}

std::string Describe(JNIEnv* env, jthrowable t) {
    auto s = static_cast<jstring>(env->CallObjectMethod(t, Rt().r().throwableToString));
    // toString() may itself throw. That is cleared here instead of going through Check, which
    // would call Describe again.
    if (Cleared(env) || !s) return "a Java exception";
    std::string text = ReadText(env, s);
    return text;
}

std::string ClassName(JNIEnv* env, jclass c) {
    auto s = static_cast<jstring>(env->CallObjectMethod(c, Rt().r().getName));
    Check(env, "Class.getName");
    return ReadText(env, s);
}

// Class.getName gives a primitive type its keyword, and no Java class can bear a keyword as its
// name, so comparing names is enough. Arrays ("[I" for int[]) and wrappers such as
// java.lang.Integer come out as Reference.
Kind KindOf(JNIEnv* env, jclass type) {
    std::string name = ClassName(env, type);
    if (name == "void") return Kind::Void;
    if (name == "boolean") return Kind::Boolean;
    if (name == "int") return Kind::Int;
    if (name == "short") return Kind::Short;
    if (name == "byte") return Kind::Byte;
    if (name == "char") return Kind::Char;
    if (name == "long" || name == "float" || name == "double") return Kind::Other;
    return Kind::Reference;
}

// A Java object held by the bridge: a global reference, released with the last bridge object.
class JavaObject : public Object {
  public:
    // Takes ownership of `global`, which must be a global reference; the destructor deletes it.
    JavaObject(jobject global, std::string className)
        : ref_(global), className_(std::move(className)) {}
    ~JavaObject() override {
        try {
            // The last owner may let go on any thread, so Env fetches, and if need be attaches,
            // the current one. Its error is caught because an exception must not leave a
            // destructor.
            Env()->DeleteGlobalRef(ref_);
        } catch (const BridgeError&) {
            // No VM to hold the reference any more.
        }
    }
    const std::string& className() const override { return className_; }
    Value Call(const std::string& method, const Args& args) override;
    Value Get(const std::string& field) const override;
    // Lent, not given: the reference is valid while this object lives.
    jobject ref() const { return ref_; }

  private:
    jobject ref_;
    std::string className_;
};

// A Java reference of a call's result as a bridge value: null as nothing, a String as text.
Value FromReference(JNIEnv* env, jobject o) {
    if (!o) return {};
    // Tested before the general case, so a String reaches callers as a text and not as an object
    // they would have to convert.
    if (env->IsInstanceOf(o, Rt().r().stringClass)) return ReadText(env, static_cast<jstring>(o));
    // This is the object's runtime class, not the declared type: a method declared to return an
    // interface yields the implementing class's name. Later calls on the object are cached under
    // that name.
    jclass c = env->GetObjectClass(o);
    std::string name = ClassName(env, c);
    // The local reference `o` ends with the caller's LocalFrame, so the bridge object needs a
    // global one.
    return ObjectPtr(std::make_shared<JavaObject>(env->NewGlobalRef(o), std::move(name)));
}

// The bridge value as a Java reference (a local one, or the object's own global one).
jobject ToReference(JNIEnv* env, const Value& v) {
    switch (v.index()) {
        case 0:
            return nullptr;
        case 3:
            // A local reference, released by the caller's LocalFrame, which therefore has to stay
            // open until the Java call is done.
            return NewText(env, std::get<std::string>(v));
        case 4: {
            const ObjectPtr& o = std::get<ObjectPtr>(v);
            if (!o) return nullptr;
            auto* j = dynamic_cast<JavaObject*>(o.get());
            if (!j) Fail("a stand-in object cannot go to Java");
            // No new reference is made; the caller's arguments keep the object alive during the
            // call.
            return j->ref();
        }
        default:
            return nullptr;  // primitives never go as references (Fits() saw to that)
    }
}

// Whether a value may be passed for a parameter of Java type `type` (of kind `kind`).
bool Fits(JNIEnv* env, const Value& v, jclass type, Kind kind) {
    switch (v.index()) {
        case 0:
            // Nothing can be passed as null for a reference parameter but not for a primitive one.
            return kind == Kind::Reference;
        case 1:
            return kind == Kind::Boolean;
        case 2:
            // No widening as in Java source: an integer fits an int parameter but not a short,
            // long or float.
            return kind == Kind::Int;
        case 3:
            // Besides String itself this accepts what a String can be assigned to, such as
            // CharSequence or Object.
            return kind == Kind::Reference && env->IsAssignableFrom(Rt().r().stringClass, type);
        default: {
            if (kind != Kind::Reference) return false;
            const ObjectPtr& o = std::get<ObjectPtr>(v);
            // A null object, like nothing, fits any reference type, as there is no class to
            // compare.
            if (!o) return true;
            auto* j = dynamic_cast<JavaObject*>(o.get());
            if (!j) Fail("a stand-in object cannot go to Java");
            return env->IsInstanceOf(j->ref(), type);
        }
    }
}

// A method or constructor chosen for a call: its id and the kinds of its parameters and result.
struct Chosen {
    jmethodID id = nullptr;
    // One kind for each parameter, in order; ToJava reads it by argument index.
    std::vector<Kind> paramKinds;
    // Decides which JNI call function Invoke uses. Constructors leave it at Void.
    Kind result = Kind::Void;
};

// The methods or constructors that fit a call, with their parameter types held as global
// references while the most specific one is picked (released with this list).
class Fitting {
  public:
    // A JNIEnv belongs to one thread, so the list must be filled, read and destroyed on the thread
    // that made it.
    explicit Fitting(JNIEnv* env) : env_(env) {}
    ~Fitting() {
        for (auto& c : list_)
            for (jclass p : c.params) env_->DeleteGlobalRef(p);
    }
    Fitting(const Fitting&) = delete;
    Fitting& operator=(const Fitting&) = delete;

    // Adds `member` (a reflected Method or Constructor) when its parameters take `args`.
    // `parameters` and `result` are its reflection getters (result null for a constructor).
    void Consider(jobject member, jmethodID parameters, jmethodID result, const Args& args) {
        LocalFrame frame(env_);
        auto array = static_cast<jobjectArray>(env_->CallObjectMethod(member, parameters));
        Check(env_, "reading parameter types");
        jsize n = env_->GetArrayLength(array);
        // The count must match exactly. A varargs parameter counts as the single array it is.
        if (static_cast<std::size_t>(n) != args.size()) return;
        Entry e;
        for (jsize i = 0; i < n; ++i) {
            auto type = static_cast<jclass>(env_->GetObjectArrayElement(array, i));
            Check(env_, "reading parameter types");
            Kind kind = KindOf(env_, type);
            if (!Fits(env_, args[static_cast<std::size_t>(i)], type, kind)) {
                // The entry has not joined list_ yet, so the destructor would not see the
                // references collected for the parameters before this one.
                for (jclass p : e.params) env_->DeleteGlobalRef(p);
                return;
            }
            // The type must outlive this function's local frame, because Best compares it later.
            e.params.push_back(static_cast<jclass>(env_->NewGlobalRef(type)));
            e.chosen.paramKinds.push_back(kind);
        }
        if (result) {
            auto type = static_cast<jclass>(env_->CallObjectMethod(member, result));
            Check(env_, "reading the result type");
            e.chosen.result = KindOf(env_, type);
        }
        e.chosen.id = env_->FromReflectedMethod(member);
        Check(env_, "reading a method");
        list_.push_back(std::move(e));
    }

    // The most specific fitting one, as Java picks among overloads (the first of equals); null
    // when none fits.
    const Chosen* Best() const {
        for (const Entry& c : list_) {
            bool best = true;
            // A candidate wins if it is at least as specific as each other one. For a text
            // argument with f(CharSequence) and f(String), String can be passed as CharSequence
            // but not the reverse, so f(String) is chosen.
            for (const Entry& other : list_)
                if (&other != &c && !MoreSpecific(c, other)) best = false;
            if (best) return &c.chosen;
        }
        // With no clear winner, as for f(String) and f(Integer) given nothing, the first one
        // considered is taken, where a Java compiler would report an ambiguous call.
        return list_.empty() ? nullptr : &list_.front().chosen;
    }

  private:
    struct Entry {
        std::vector<jclass> params;
        Chosen chosen;
    };

    // A is more specific than B when each of A's parameters can be passed where B's is expected.
    bool MoreSpecific(const Entry& a, const Entry& b) const {
        // Without parameters the loop does not run and the answer is true, so candidates with
        // empty lists count as equals.
        for (std::size_t i = 0; i < a.params.size(); ++i) {
            bool refs = a.chosen.paramKinds[i] == Kind::Reference &&
                        b.chosen.paramKinds[i] == Kind::Reference;
            // Reference types compare by assignability, primitive types only by identity.
            if (refs ? !env_->IsAssignableFrom(a.params[i], b.params[i])
                     : !env_->IsSameObject(a.params[i], b.params[i]))
                return false;
        }
        return true;
    }

    JNIEnv* env_;
    std::vector<Entry> list_;
};

// Used in error messages only: a text and an integer give "(a text, an integer)".
std::string KindsOf(const Args& args) {
    std::string out = "(";
    for (std::size_t i = 0; i < args.size(); ++i)
        out += (i ? ", " : "") + std::string(KindName(args[i]));
    return out + ")";
}

// What a call's choice depends on: the class, the member, and each argument's kind (an object's
// by its Java class, since that decides which parameter types it fits).
std::string CallKey(const std::string& className, const std::string& member, bool isStatic,
                    const Args& args) {
    // Calling the static method foo of com.x.Y with a text and 5 gives "com.x.Y::foo(a text,an
    // integer,)". The values themselves are left out, because they do not affect which overload
    // fits.
    std::string key = className + (isStatic ? "::" : ".") + member + "(";
    for (const Value& v : args) {
        auto* o = std::get_if<ObjectPtr>(&v);
        key += o && *o ? (*o)->className() : KindName(v);
        key += ',';
    }
    return key + ")";
}

// Choices made before, so a call repeated (a list walked, a toast shown again) reflects once.
class ChoiceCache {
  public:
    bool Find(const std::string& key, Chosen& out) {
        std::lock_guard lock(mutex_);
        auto it = choices_.find(key);
        if (it == choices_.end()) return false;
        // Copied while the lock is held, so the caller can go on using it without the lock.
        out = it->second;
        return true;
    }
    void Keep(const std::string& key, const Chosen& c) {
        std::lock_guard lock(mutex_);
        // If two threads worked out the same key, the first choice stays.
        choices_.emplace(key, c);
    }

  private:
    std::mutex mutex_;
    std::map<std::string, Chosen> choices_;
};

ChoiceCache gChoices;

// The public method `name` of `cls` (static or not) that takes `args`.
Chosen FindMethod(JNIEnv* env, jclass cls, const std::string& className, const std::string& name,
                  bool isStatic, const Args& args) {
    const std::string key = CallKey(className, name, isStatic, args);
    Chosen chosen;
    if (gChoices.Find(key, chosen)) return chosen;
    const Reflection& r = Rt().r();
    // getMethods lists public methods, including inherited ones, so a non-public method is
    // reported as missing.
    auto methods = static_cast<jobjectArray>(env->CallObjectMethod(cls, r.getMethods));
    Check(env, className + ".getMethods");
    Fitting fitting(env);
    // Tells apart the two errors below: no method of that name at all, or none that takes these
    // arguments.
    bool named = false;
    for (jsize i = 0, n = env->GetArrayLength(methods); i < n; ++i) {
        // A frame for each round keeps a class with many methods from piling up local references
        // until the loop ends.
        LocalFrame frame(env);
        jobject m = env->GetObjectArrayElement(methods, i);
        auto mname = static_cast<jstring>(env->CallObjectMethod(m, r.methodName));
        Check(env, "Method.getName");
        bool mstatic = (env->CallIntMethod(m, r.methodModifiers) & kStatic) != 0;
        Check(env, "Method.getModifiers");
        // A static method does not answer an instance call, nor the reverse; such a match does not
        // count as `named` either.
        if (mstatic != isStatic || ReadText(env, mname) != name) continue;
        named = true;
        fitting.Consider(m, r.methodParameters, r.methodReturn, args);
    }
    const std::string what = std::string(isStatic ? "static method" : "method") + " \"" + name +
                             "\" on class \"" + className + "\"";
    if (!named) Fail("no " + what);
    const Chosen* best = fitting.Best();
    if (!best) Fail("no " + what + " takes " + KindsOf(args));
    // Refused before the choice is cached, so a cached choice has a result that Invoke can carry.
    if (best->result == Kind::Other)
        Fail("the " + what + " returns a number kind the bridge does not carry");
    // Only successes are kept; a call that fails goes through reflection again next time.
    gChoices.Keep(key, *best);
    return *best;
}

// The choice must have been made for these same arguments, since std::get relies on each kind
// matching its value. Fits admits only flags, integers and references, so the last branch handles
// references alone. Strings made here are local references in the caller's frame.
std::vector<jvalue> ToJava(JNIEnv* env, const Chosen& c, const Args& args) {
    std::vector<jvalue> out(args.size());
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (c.paramKinds[i] == Kind::Boolean)
            out[i].z = std::get<bool>(args[i]) ? JNI_TRUE : JNI_FALSE;
        else if (c.paramKinds[i] == Kind::Int)
            out[i].i = std::get<int>(args[i]);
        else
            out[i].l = ToReference(env, args[i]);
    }
    return out;
}

// Calls a chosen method on `self` (null: the static method of `cls`).
Value Invoke(JNIEnv* env, jclass cls, jobject self, const Chosen& c, const Args& args,
             const std::string& what) {
    std::vector<jvalue> a = ToJava(env, c, args);
    const jvalue* p = a.data();
    Value out;
    // JNI has a separate call function for each result type, and it must match the method's
    // declared one. In each case Check comes before the result is used, because the result means
    // nothing while an exception is pending.
    switch (c.result) {
        case Kind::Void:
            self ? env->CallVoidMethodA(self, c.id, p) : env->CallStaticVoidMethodA(cls, c.id, p);
            Check(env, what);
            break;
        case Kind::Boolean: {
            jboolean z = self ? env->CallBooleanMethodA(self, c.id, p)
                              : env->CallStaticBooleanMethodA(cls, c.id, p);
            Check(env, what);
            out = z != JNI_FALSE;
            break;
        }
        case Kind::Int: {
            jint i =
                self ? env->CallIntMethodA(self, c.id, p) : env->CallStaticIntMethodA(cls, c.id, p);
            Check(env, what);
            out = static_cast<int>(i);
            break;
        }
        case Kind::Short: {
            jshort s = self ? env->CallShortMethodA(self, c.id, p)
                            : env->CallStaticShortMethodA(cls, c.id, p);
            Check(env, what);
            out = static_cast<int>(s);
            break;
        }
        case Kind::Byte: {
            jbyte b = self ? env->CallByteMethodA(self, c.id, p)
                           : env->CallStaticByteMethodA(cls, c.id, p);
            Check(env, what);
            // Bytes and shorts are signed in Java, so the byte 0xFF arrives as -1.
            out = static_cast<int>(b);
            break;
        }
        case Kind::Char: {
            jchar ch = self ? env->CallCharMethodA(self, c.id, p)
                            : env->CallStaticCharMethodA(cls, c.id, p);
            Check(env, what);
            // A Java char is an unsigned UTF-16 unit and arrives as its number, not as a text: 'A'
            // gives 65.
            out = static_cast<int>(ch);
            break;
        }
        case Kind::Reference: {
            jobject o = self ? env->CallObjectMethodA(self, c.id, p)
                             : env->CallStaticObjectMethodA(cls, c.id, p);
            Check(env, what);
            // Has to happen before the caller's LocalFrame closes, while `o` is still valid.
            out = FromReference(env, o);
            break;
        }
        case Kind::Other:
            break;  // refused by FindMethod
    }
    return out;
}

// The public field `name` of `cls` (static or not) read from `self` (null: the static one).
Value ReadField(JNIEnv* env, jclass cls, jobject self, const std::string& className,
                const std::string& name) {
    const Reflection& r = Rt().r();
    const bool isStatic = self == nullptr;
    const std::string what = std::string(isStatic ? "static field" : "field") + " \"" + name +
                             "\" on class \"" + className + "\"";
    // getField finds public fields, including inherited ones, and throws when there is none.
    jobject f = env->CallObjectMethod(cls, r.getField, NewText(env, name));
    if (Cleared(env) || !f) Fail("no " + what);
    bool fstatic = (env->CallIntMethod(f, r.fieldModifiers) & kStatic) != 0;
    Check(env, "Field.getModifiers");
    // The JNI getters for static and instance fields are not interchangeable, so a field of the
    // other sort is reported as missing before its id is used.
    if (fstatic != isStatic) Fail("no " + what);
    auto type = static_cast<jclass>(env->CallObjectMethod(f, r.fieldType));
    Check(env, "Field.getType");
    jfieldID id = env->FromReflectedField(f);
    Value out;
    switch (KindOf(env, type)) {
        case Kind::Boolean:
            out = (isStatic ? env->GetStaticBooleanField(cls, id)
                            : env->GetBooleanField(self, id)) != JNI_FALSE;
            break;
        case Kind::Int:
            out = static_cast<int>(isStatic ? env->GetStaticIntField(cls, id)
                                            : env->GetIntField(self, id));
            break;
        case Kind::Short:
            out = static_cast<int>(isStatic ? env->GetStaticShortField(cls, id)
                                            : env->GetShortField(self, id));
            break;
        case Kind::Byte:
            out = static_cast<int>(isStatic ? env->GetStaticByteField(cls, id)
                                            : env->GetByteField(self, id));
            break;
        case Kind::Char:
            out = static_cast<int>(isStatic ? env->GetStaticCharField(cls, id)
                                            : env->GetCharField(self, id));
            break;
        case Kind::Reference:
            out = FromReference(
                env, isStatic ? env->GetStaticObjectField(cls, id) : env->GetObjectField(self, id));
            break;
        default:
            // Reached for long, float and double fields.
            Fail("the " + what + " holds a number kind the bridge does not carry");
    }
    Check(env, "reading the " + what);
    return out;
}

Value JavaObject::Call(const std::string& method, const Args& args) {
    JNIEnv* env = Env();
    // Opened before the first local reference is made; the Value returned holds none, so closing
    // the frame cannot invalidate it.
    LocalFrame frame(env);
    jclass cls = env->GetObjectClass(ref_);
    // className_ is the name of the object's runtime class, so it and `cls` agree and the cached
    // choice belongs to the right class.
    Chosen c = FindMethod(env, cls, className_, method, false, args);
    return Invoke(env, cls, ref_, c, args, className_ + "." + method);
}

Value JavaObject::Get(const std::string& field) const {
    JNIEnv* env = Env();
    LocalFrame frame(env);
    jclass cls = env->GetObjectClass(ref_);
    return ReadField(env, cls, ref_, className_, field);
}

class JniClasses : public JavaClasses {
  public:
    bool HasClass(const std::string& className) override {
        JNIEnv* env = Env();
        // Needs no LocalFrame here, since FindClass opens its own and returns a global reference.
        // Asking also loads and initialises the class.
        return Rt().FindClass(env, className) != nullptr;
    }

    ObjectPtr New(const std::string& className, const Args& args) override {
        JNIEnv* env = Env();
        LocalFrame frame(env);
        jclass cls = Class(env, className);
        const Reflection& r = Rt().r();
        jint modifiers = env->CallIntMethod(cls, r.classModifiers);
        Check(env, className + ".getModifiers");
        // An abstract class can have public constructors yet cannot be instantiated, so it is
        // refused before they are looked at. Interfaces carry the same flag.
        if (modifiers & kAbstract) Fail("class \"" + className + "\" has no constructor");
        auto ctors = static_cast<jobjectArray>(env->CallObjectMethod(cls, r.getConstructors));
        Check(env, className + ".getConstructors");
        jsize n = env->GetArrayLength(ctors);
        if (n == 0) Fail("class \"" + className + "\" has no constructor");
        // Constructor choices are not cached, so each New goes through reflection again.
        Fitting fitting(env);
        for (jsize i = 0; i < n; ++i) {
            LocalFrame inner(env);
            jobject k = env->GetObjectArrayElement(ctors, i);
            Check(env, "reading constructors");
            fitting.Consider(k, r.constructorParameters, nullptr, args);
        }
        const Chosen* best = fitting.Best();
        if (!best) Fail("no constructor of class \"" + className + "\" takes " + KindsOf(args));
        std::vector<jvalue> a = ToJava(env, *best, args);
        jobject o = env->NewObjectA(cls, best->id, a.data());
        Check(env, "new " + className);
        // The new object gets a global reference that the JavaObject owns; the local one goes with
        // the frame.
        return ObjectPtr(std::make_shared<JavaObject>(env->NewGlobalRef(o), className));
    }

    Value CallStatic(const std::string& className, const std::string& method,
                     const Args& args) override {
        JNIEnv* env = Env();
        LocalFrame frame(env);
        jclass cls = Class(env, className);
        Chosen c = FindMethod(env, cls, className, method, true, args);
        return Invoke(env, cls, nullptr, c, args, className + "." + method);
    }

    Value GetStatic(const std::string& className, const std::string& field) override {
        JNIEnv* env = Env();
        LocalFrame frame(env);
        jclass cls = Class(env, className);
        Value v = ReadField(env, cls, nullptr, className, field);
        return v;
    }

  private:
    // Turns the null of an absent class into the bridge's error, for the calls that cannot go on
    // without one. The reference belongs to the Runtime and must not be deleted.
    static jclass Class(JNIEnv* env, const std::string& className) {
        jclass c = Rt().FindClass(env, className);
        if (!c) Fail("no class \"" + className + "\"");
        return c;
    }
};

// UnityPlayer.UnitySendMessage(object, method, text), called by a plugin on its own thread.
void JNICALL UnitySendMessage(JNIEnv* env, jclass, jstring object, jstring method, jstring text) {
    try {
        // Runs on the plugin's thread, so the texts are copied out of Java here, while the
        // references are valid. A null text is posted as an empty one.
        PostJavaMessage({ReadText(env, object), ReadText(env, method), ReadText(env, text)});
    } catch (const std::exception&) {
        // A text that could not be read (logged): the message is dropped. No C++ exception may
        // cross into the Java VM.
    }
}

// The plugins' way back, where the app's UnityPlayer declares it.
void RegisterMessages(JNIEnv* env) {
    LocalFrame frame(env);
    jclass player = Rt().FindClass(env, "com.unity3d.player.UnityPlayer");
    if (!player) return;
    // Name and signature must match the Java declaration exactly: three Strings, returning void.
    // The casts are there because the JNI struct has non-const fields.
    JNINativeMethod native{
        const_cast<char*>("UnitySendMessage"),
        const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"),
        reinterpret_cast<void*>(&UnitySendMessage)};
    // A class without that native method: its plugins cannot answer, nothing else changes.
    if (env->RegisterNatives(player, &native, 1) != JNI_OK) env->ExceptionClear();
}

}  // namespace

// A JNIEnv is valid on one thread only, so it is asked for at each call and not stored globally. A
// native thread unknown to the VM is attached on its first call and stays attached until it ends,
// which spares later calls the cost.
JNIEnv* Env() {
    if (!gVm) Fail("no Java VM");
    JNIEnv* env = nullptr;
    jint rc = gVm->GetEnv(reinterpret_cast<void**>(&env), kVersion);
    if (rc == JNI_EDETACHED) {
        JavaVMAttachArgs attach{kVersion, const_cast<char*>("ludo native"), nullptr};
#ifdef __ANDROID__
        // Android's jni.h declares this parameter as JNIEnv**, the JDK's as void**.
        rc = gVm->AttachCurrentThread(&env, &attach);
#else
        rc = gVm->AttachCurrentThread(reinterpret_cast<void**>(&env), &attach);
#endif
        if (rc != JNI_OK) Fail("this thread could not be attached to the Java VM");
        // Set only after a successful attach; from here on the thread's end detaches it.
        tAttachment.ours = true;
    } else if (rc != JNI_OK) {
        Fail("the Java VM does not offer JNI 1.6");
    }
    return env;
}

void UseJavaVM(JavaVM* vm, jobject classLoader) {
    // The order matters: Env needs gVm, the Runtime needs Env, and RegisterMessages needs the
    // finished Runtime. The Bridge is switched last, so if the set-up throws, its calls do not
    // move to Java.
    gVm = vm;
    gRuntime = std::make_unique<Runtime>(Env(), classLoader);
    RegisterMessages(Env());
    Bridge::Get().UseJava(std::make_unique<JniClasses>());
}

}  // namespace engine::android::jni
