/*
 * Starts one Java VM for the test process and gathers what it prints. The VM's output arrives in a
 * print hook, which joins it into lines and keeps the warning ones under a mutex until
 * TakeWarnings swaps them out. Creation also hands the VM to the engine's JNI layer, so Start has
 * to run before TakeCalls, which goes through the bridge.
 */
#include "test_jvm.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "engine/android_bridge.h"
#include "engine/android_jni.h"

namespace test_jvm {

namespace {

std::mutex gMutex;
std::string gPending;  // a line the VM has not ended yet
std::vector<std::string> gWarnings;

// Everything the VM prints comes here; lines that warn are kept, all go to stderr as well.
jint JNICALL Print(FILE* stream, const char* format, va_list args) {
    // Text beyond 2047 characters is cut here, while n still returns the full length.
    char buffer[2048];
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (n < 0) return n;
    std::fputs(buffer, stream ? stream : stderr);
    std::lock_guard lock(gMutex);
    // A line can come in pieces: "WARN" and then "ING: x\n" matches only once joined. One piece
    // can also end several lines, hence the loop.
    gPending += buffer;
    for (std::size_t end; (end = gPending.find('\n')) != std::string::npos;) {
        std::string line = gPending.substr(0, end);
        gPending.erase(0, end + 1);
        if (line.find("WARNING") != std::string::npos || line.find("FATAL") != std::string::npos)
            gWarnings.push_back(line);
    }
    return n;
}

JavaVM* Create() {
    std::string classPath = std::string("-Djava.class.path=") + LUDO_ANDROID_STAND_INS_JAR;
    JavaVMOption options[] = {
        {const_cast<char*>(classPath.c_str()), nullptr},
        {const_cast<char*>("-Xcheck:jni"), nullptr},
        {const_cast<char*>("-Xmx64m"), nullptr},
        {const_cast<char*>("-XX:+UseSerialGC"), nullptr},
        {const_cast<char*>("-Xrs"), nullptr},
        {const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&Print)},
    };
    JavaVMInitArgs init{};
    init.version = JNI_VERSION_1_6;
    init.nOptions = sizeof options / sizeof options[0];
    init.options = options;
    // An option the VM does not know makes creation fail instead of being dropped silently.
    init.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &init) != JNI_OK || !vm) {
        std::fprintf(stderr, "test: the Java VM did not start\n");
        std::abort();
    }
    engine::android::jni::UseJavaVM(vm);
    return vm;
}

}  // namespace

JavaVM* Start() {
    static JavaVM* vm = Create();
    return vm;
}

std::vector<std::string> TakeWarnings() {
    std::lock_guard lock(gMutex);
    std::vector<std::string> out;
    // The swap empties the list for the next test; an unfinished line stays in gPending.
    out.swap(gWarnings);
    return out;
}

std::string TakeCalls() {
    return engine::android::AsString(
        engine::android::Bridge::Get().CallStatic("com.ludo.test.Calls", "take"));
}

}  // namespace test_jvm
