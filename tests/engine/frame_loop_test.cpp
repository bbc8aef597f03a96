// The frame loop in real time: it sleeps to the next frame, or wakes at once when another thread
// hands the game something.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/frame_loop.h"
#include "engine/wakeup.h"
#include "engine/world.h"

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;

TEST(FrameLoop, ANotificationBringsTheNextFrameForward) {
    World world;
    // Two frames a second: a frame that comes much sooner was brought forward.
    FrameLoop loop(world, 2);
    std::vector<Clock::time_point> frames;
    Clock::time_point rung{};
    std::thread other;
    loop.SetAfterFrame([&] {
        frames.push_back(Clock::now());
        // After the first frame, while the loop sleeps towards the second.
        if (frames.size() == 1)
            other = std::thread([&rung] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                rung = Clock::now();
                wakeup::Notify();
            });
    });
    loop.Run([&] { return frames.size() >= 3; });
    other.join();
    ASSERT_EQ(frames.size(), 3u);
    // The second frame came with the notification, well before its time (500 ms after the
    // first); the third, with nothing to bring it forward, on time.
    EXPECT_GE(frames[1], rung);
    EXPECT_LT(frames[1] - frames[0], std::chrono::milliseconds(350));
    EXPECT_GE(frames[2] - frames[1], std::chrono::milliseconds(450));
}

// Staying awake for an answer after a request does not cut the wait short when none comes, nor
// miss one that does.
TEST(FrameLoop, AWaitForAnAnswerEndsWithItOrAtTheDeadline) {
    wakeup::Clear();
    wakeup::AnswerDue();
    auto start = Clock::now();
    EXPECT_FALSE(wakeup::WaitUntil(start + std::chrono::milliseconds(30)));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(30));
    wakeup::AnswerDue();
    std::thread answer([] {
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        wakeup::Notify();
    });
    start = Clock::now();
    EXPECT_TRUE(wakeup::WaitUntil(start + std::chrono::seconds(5)));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    answer.join();
}

}  // namespace
}  // namespace engine
