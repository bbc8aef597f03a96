// A poller that waits between polls (the game's frame loop sleeps to its next frame) is woken as
// something lands in the inbox, from the I/O thread, and its next poll finds it there.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include <sio/client.h>

#include "test_server.h"

namespace sio_test {
namespace {

using namespace std::chrono_literals;

struct Doorbell {
    std::mutex mutex;
    std::condition_variable cv;
    int rings = 0;
    std::thread::id from;
    // Waits for a ring after `seen` rings; false when none came within `limit`.
    bool WaitPast(int seen, std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex);
        return cv.wait_for(lock, limit, [&] { return rings > seen; });
    }
};

TEST(InboxWakeup, EachArrivalRingsThePollerFromTheIoThread) {
    TestServer server(ServerKind::node);
    Doorbell bell;
    sio::Options options;
    options.onInbox = [&bell] {
        {
            std::lock_guard lock(bell.mutex);
            ++bell.rings;
            bell.from = std::this_thread::get_id();
        }
        bell.cv.notify_one();
    };
    sio::Client client(server.url(), options);
    int echoes = 0;
    client.on("echo", [&](const sio::Json&) { ++echoes; });
    // Nothing is polled while waiting: the ring alone says when to poll.
    auto seen = [&] {
        std::lock_guard lock(bell.mutex);
        return bell.rings;
    };
    while (!client.connected()) {
        int rings = seen();
        ASSERT_TRUE(bell.WaitPast(rings, 10s)) << "no ring for the connection";
        client.poll();
    }
    EXPECT_NE(bell.from, std::this_thread::get_id());
    for (int i = 1; i <= 3; ++i) {
        int rings = seen();
        client.emit("echo", i);
        while (echoes < i) {
            ASSERT_TRUE(bell.WaitPast(rings, 10s)) << "no ring for echo " << i;
            rings = seen();
            client.poll();
        }
    }
    EXPECT_EQ(echoes, 3);
}

}  // namespace
}  // namespace sio_test
