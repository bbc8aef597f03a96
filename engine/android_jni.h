#pragma once

// The JNI back end of the Android bridge: the calls of engine/android_bridge.h made on real Java
// classes. It is what the Android build uses; on the desktop the tests run it in a Java VM they
// start themselves.
//
//   JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {        // the app's library, once loaded
//       engine::android::jni::UseJavaVM(vm);
//       return JNI_VERSION_1_6;
//   }
//
// Classes are found by name through the class loader in force where UseJavaVM() runs (on Android
// the app's own, which FindClass on a native thread would not see), on any thread. Methods and
// constructors are chosen as Java chooses overloads, by the kinds of the bridge's values: a flag
// fits boolean, an integer int, a text String (or CharSequence, Object), an object any type it is
// an instance of, nothing any reference type; the most specific fitting one wins. Results come
// back by their Java type: void and null as nothing, boolean, int (short, byte and char too),
// String, and any other object as a bridge object. Each call releases the local references it
// made; a Java exception is cleared and thrown as BridgeError naming the call and the exception.
// A native thread is attached on its first call and detached when it ends. Where the app's class
// com.unity3d.player.UnityPlayer declares `static native void UnitySendMessage(String, String,
// String)`, the plugins' answers through it are posted as engine/android_messages.h says.

#include <jni.h>

namespace engine::android::jni {

// Hands the bridge's calls to the classes of `vm`. `classLoader` (a local or global reference,
// null for the current thread's context class loader) finds the classes by name.
void UseJavaVM(JavaVM* vm, jobject classLoader = nullptr);

// This thread's JNIEnv, attaching the thread to the VM first if it is not yet attached.
JNIEnv* Env();

}  // namespace engine::android::jni
