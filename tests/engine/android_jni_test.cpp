// The bridge over real JNI, in a Java VM with checked JNI: every form of call the game makes, on
// the Java class com.ludo.test.Forms (tests/android/java), and the failures a call can meet. The
// fixture fails a test after which the VM warned (a call with an exception pending, local
// references piling up, a wrong argument type).

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/android_bridge.h"
#include "engine/android_jni.h"
#include "test_jvm.h"

namespace engine::android {
namespace {

using test_jvm::JvmTest;

constexpr const char* kForms = "com.ludo.test.Forms";

Value Static(const std::string& method, const Args& args = {}) {
    return Bridge::Get().CallStatic(kForms, method, args);
}

TEST_F(JvmTest, StaticMethodsTakeAndGiveEveryKindOfValue) {
    EXPECT_TRUE(Bridge::Get().OnJava());
    EXPECT_EQ(AsBool(Static("not", {true})), false);
    EXPECT_EQ(AsBool(Static("not", {false})), true);
    EXPECT_EQ(AsInt(Static("twice", {21})), 42);
    EXPECT_EQ(AsInt(Static("twice", {-1073741824})), -2147483647 - 1);
    EXPECT_EQ(AsString(Static("echo", {std::string("Your code is: QX7K2")})),
              "Your code is: QX7K2");
    EXPECT_EQ(Static("echo", {Value{}}).index(), 0u) << "null goes and comes back as nothing";
    EXPECT_EQ(Static("nullText").index(), 0u);
    EXPECT_EQ(AsString(Static("classOf", {std::string("x")})), "java.lang.String");
    EXPECT_EQ(AsString(Static("classOf", {Value{}})), "null");
    // Void, and the small integer kinds, which come back as integers.
    EXPECT_EQ(Static("nothingBack").index(), 0u);
    EXPECT_EQ(test_jvm::TakeCalls(), "nothingBack");
    EXPECT_EQ(AsInt(Static("small")), -3);
    EXPECT_EQ(AsInt(Static("tiny")), -2);
    EXPECT_EQ(AsInt(Static("letter")), 'z');
    // An object goes out and comes back as the same Java object.
    ObjectPtr shared = AsObject(Bridge::Get().GetStatic(kForms, "shared"));
    ObjectPtr back = AsObject(Static("same", {shared}));
    EXPECT_EQ(back->className(), kForms);
    EXPECT_EQ(AsString(back->Get("label")), "shared");
    EXPECT_EQ(AsString(Static("classOf", {back})), kForms);
}

TEST_F(JvmTest, TextsCrossWholeWithNulsAndCharactersBeyondTheBasicPlane) {
    const struct {
        std::string text, length, back;
    } cases[] = {
        {"", "0", ""},
        {"नमस्ते", "6", "नमस्ते"},
        {"\xF0\x9F\x98\x80 win", "6", "\xF0\x9F\x98\x80 win"},  // an emoji is two UTF-16 units
        {std::string("a\0b", 3), "3", std::string("a\0b", 3)},
        {"bad \xFF byte", "10", "bad \xEF\xBF\xBD byte"},  // not UTF-8: the replacement character
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AsString(Static("length", {c.text})), c.length) << c.text;
        EXPECT_EQ(AsString(Static("echo", {c.text})), c.back) << c.text;
    }
}

TEST_F(JvmTest, StaticAndInstanceFieldsReadAsTheirKinds) {
    Bridge& b = Bridge::Get();
    EXPECT_EQ(AsString(b.GetStatic(kForms, "NAME")), "forms");
    EXPECT_EQ(AsInt(b.GetStatic(kForms, "ANSWER")), 42);
    EXPECT_EQ(AsBool(b.GetStatic(kForms, "ON")), true);
    EXPECT_EQ(AsInt(b.GetStatic(kForms, "SMALL")), -7);
    EXPECT_EQ(AsInt(b.GetStatic(kForms, "LETTER")), 'A');
    EXPECT_EQ(b.GetStatic(kForms, "nothing").index(), 0u);

    ObjectPtr o = b.New(kForms, {std::string("x"), 3});
    EXPECT_EQ(o->className(), kForms);
    EXPECT_EQ(AsString(o->Get("label")), "x");
    EXPECT_EQ(AsInt(o->Get("count")), 3);
    EXPECT_EQ(AsBool(o->Get("flag")), false);
    EXPECT_EQ(o->Get("next").index(), 0u);
}

TEST_F(JvmTest, ConstructorsAndInstanceMethodsAreChosenByTheValues) {
    Bridge& b = Bridge::Get();
    EXPECT_EQ(AsString(b.New(kForms)->Call("describe")), "plain 0 false");
    EXPECT_EQ(AsString(b.New(kForms, {true})->Call("describe")), "flag 0 true");
    ObjectPtr a = b.New(kForms, {std::string("a"), 1});
    ObjectPtr other = b.New(kForms, {std::string("b"), 0});
    EXPECT_EQ(AsInt(a->Call("add", {2})), 3);
    EXPECT_EQ(AsString(AsObject(a->Call("link", {other}))->Call("describe")), "a 3 false -> b");
    EXPECT_EQ(AsString(AsObject(a->Get("next"))->Get("label")), "b");
    // A method that the object's own class inherits.
    EXPECT_EQ(AsString(a->Call("toString")), "Forms(a)");
}

TEST_F(JvmTest, OverloadsPickTheMostSpecificThatTakesTheValues) {
    const struct {
        Value arg;
        const char* chosen;
    } cases[] = {
        {std::string("text"), "String"},
        {7, "int"},
        {true, "boolean"},
        {Value{}, "String"},  // null fits all three reference overloads: String is the narrowest
        {Bridge::Get().New(kForms), "Object"},
    };
    for (const auto& c : cases) EXPECT_EQ(AsString(Static("pick", {c.arg})), c.chosen);
    // A text goes where a CharSequence is taken.
    EXPECT_EQ(AsString(Static("length", {std::string("hello")})), "5");
}

TEST_F(JvmTest, MissingClassesMembersAndUnfitValuesRaiseTheBridgesError) {
    Bridge& b = Bridge::Get();
    EXPECT_FALSE(b.HasClass("com.ludo.test.Missing"));
    EXPECT_TRUE(b.HasClass(kForms));
    ObjectPtr o = b.New(kForms);
    auto standIn = std::make_shared<StandIn>(std::make_shared<ClassDef>());
    struct Case {
        std::function<void()> call;
        std::string message;
    } cases[] = {
        {[&] { b.CallStatic("com.ludo.test.Missing", "x"); }, "no class \"com.ludo.test.Missing\""},
        {[&] { b.New("com.ludo.test.Missing"); }, "no class \"com.ludo.test.Missing\""},
        {[&] { Static("nope"); }, "no static method \"nope\" on class \"com.ludo.test.Forms\""},
        {[&] { Static("add", {1}); }, "no static method \"add\""},
        {[&] { o->Call("nope"); }, "no method \"nope\" on class \"com.ludo.test.Forms\""},
        {[&] { o->Call("echo", {std::string("x")}); }, "no method \"echo\""},
        {[&] { b.GetStatic(kForms, "nope"); }, "no static field \"nope\""},
        {[&] { b.GetStatic(kForms, "label"); }, "no static field \"label\""},
        {[&] { o->Get("nope"); }, "no field \"nope\" on class \"com.ludo.test.Forms\""},
        {[&] { o->Get("NAME"); }, "no field \"NAME\""},
        {[&] { Static("twice", {std::string("2")}); },
         "no static method \"twice\" on class \"com.ludo.test.Forms\" takes (a text)"},
        {[&] { Static("twice"); }, "takes ()"},
        {[&] { Static("not", {1}); }, "takes (an integer)"},
        {[&] { b.New(kForms, {4}); }, "no constructor of class \"com.ludo.test.Forms\" takes"},
        {[&] { b.New("com.ludo.test.Forms$Shape"); }, "has no constructor"},
        {[&] { Static("wide"); }, "a number kind the bridge does not carry"},
        {[&] { b.GetStatic(kForms, "WIDE"); }, "a number kind the bridge does not carry"},
        {[&] { Static("same", {standIn}); }, "a stand-in object cannot go to Java"},
        {[&] { b.CallStatic("com.ludo.test.Forms$Broken", "value"); },
         "threw java.lang.ExceptionInInitializerError"},
    };
    for (const auto& k : cases) {
        try {
            k.call();
            ADD_FAILURE() << "no error for " << k.message;
        } catch (const BridgeError& e) {
            EXPECT_NE(std::string(e.what()).find(k.message), std::string::npos) << e.what();
        }
    }
}

TEST_F(JvmTest, JavaExceptionsBecomeTheBridgesErrorAndCallsGoOn) {
    try {
        Static("fail", {std::string("boom")});
        ADD_FAILURE() << "no error";
    } catch (const BridgeError& e) {
        EXPECT_STREQ(e.what(),
                     "android bridge: com.ludo.test.Forms.fail threw "
                     "java.lang.IllegalStateException: boom");
    }
    ObjectPtr o = Bridge::Get().New(kForms);
    EXPECT_THROW(o->Call("failHere"), BridgeError);
    // The exception was cleared: the next calls run (and checked JNI saw none pending).
    EXPECT_EQ(AsInt(Static("twice", {2})), 4);
    EXPECT_EQ(AsInt(o->Call("add", {5})), 5);
}

TEST_F(JvmTest, EveryCallReleasesItsReferences) {
    // The main thread made the VM and never returns to Java, so each local reference a call left
    // would stay: checked JNI warns as soon as they pass the frame's capacity.
    Bridge& b = Bridge::Get();
    ObjectPtr shared = AsObject(b.GetStatic(kForms, "shared"));
    for (int i = 0; i < 500; ++i) {
        ObjectPtr o = b.New(kForms, {std::string("n"), i});
        ASSERT_EQ(AsInt(o->Call("add", {1})), i + 1);
        ASSERT_EQ(AsString(o->Get("label")), "n");
        ASSERT_EQ(AsString(Static("echo", {std::string("x")})), "x");
        ASSERT_EQ(AsObject(Static("same", {shared}))->className(), kForms);
        ASSERT_THROW(Static("fail", {std::string("e")}), BridgeError);
    }
    // The global reference of a bridge object goes with it: the Java object can be collected.
    b.New(kForms, {std::string("last"), 0});
    EXPECT_TRUE(AsBool(Static("lastMadeCollected")));
}

TEST_F(JvmTest, NativeThreadsAreAttachedForTheirCallsAndDetachedWhenTheyEnd) {
    JavaVM* vm = test_jvm::Start();
    std::vector<std::thread> threads;
    std::vector<std::string> names(6), failures(6);
    for (std::size_t t = 0; t < names.size(); ++t) {
        threads.emplace_back([vm, t, &names, &failures] {
            JNIEnv* env = nullptr;
            if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_EDETACHED)
                failures[t] = "attached before its first call";
            try {
                for (int i = 0; i < 50; ++i) {
                    ObjectPtr o = Bridge::Get().New(kForms, {std::string("t"), i});
                    if (AsInt(o->Call("add", {1})) != i + 1) failures[t] = "wrong sum";
                }
                names[t] = AsString(Static("threadName"));
            } catch (const BridgeError& e) {
                failures[t] = e.what();
            }
            if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK)
                failures[t] = "not attached after its calls";
        });
    }
    for (auto& t : threads) t.join();
    for (std::size_t t = 0; t < names.size(); ++t) {
        EXPECT_EQ(failures[t], "") << "thread " << t;
        EXPECT_EQ(names[t], "ludo native") << "thread " << t;
    }
    // Each ended thread left the VM with it.
    EXPECT_EQ(AsInt(Bridge::Get().CallStatic("com.ludo.test.Calls", "liveThreadsNamed",
                                             {std::string("ludo native")})),
              0);
    // The thread that made the VM stays attached.
    JNIEnv* env = nullptr;
    EXPECT_EQ(vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6), JNI_OK);
}

}  // namespace
}  // namespace engine::android
