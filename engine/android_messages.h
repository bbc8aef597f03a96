#pragma once

// Messages from the Java side to a named object of the game: how the maker's plugins answer
// (com.unity3d.player.UnityPlayer.UnitySendMessage(object, method, text), which the JNI back end
// registers as a native method). Java posts them on a thread of its own; the game takes them on
// the frame thread, in the order they were posted.

#include <string>
#include <vector>

namespace engine::android {

struct JavaMessage {
    std::string object;
    std::string method;
    std::string text;
};

// Any thread.
void PostJavaMessage(JavaMessage message);
// The frame thread: every message posted since the last call.
std::vector<JavaMessage> TakeJavaMessages();

}  // namespace engine::android
