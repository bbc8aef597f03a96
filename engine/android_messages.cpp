/*
 * Keeps one mutex-guarded queue between posting threads and the frame thread; taking swaps the
 * whole vector out, so the lock is held briefly.
 */
#include "engine/android_messages.h"

#include <mutex>

namespace engine::android {

namespace {

std::mutex gMutex;
std::vector<JavaMessage> gMessages;

}  // namespace

void PostJavaMessage(JavaMessage message) {
    std::lock_guard lock(gMutex);
    gMessages.push_back(std::move(message));
}

std::vector<JavaMessage> TakeJavaMessages() {
    std::vector<JavaMessage> out;
    std::lock_guard lock(gMutex);
    out.swap(gMessages);
    return out;
}

}  // namespace engine::android
