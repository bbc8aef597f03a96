// The frame loop in real time: it sleeps to the next frame, or wakes at once when another thread
// hands the game something.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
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

// A loop whose frames show nothing new sleeps past the frame's time; a notification or a wait of
// the world's coming due ends the sleep.
TEST(FrameLoop, AQuietLoopSleepsUntilSomethingComesOrIsDue) {
    World world;
    FrameLoop loop(world, 60);
    loop.SetLongestIdleWait(5);
    std::vector<Clock::time_point> frames;
    const int idleFrom = FrameLoop::kQuietFrames;
    // The last frame is not quiet, so that the loop ends without a sleep after it.
    loop.SetQuietCheck([&] { return int(frames.size()) < idleFrom + 2; });
    Clock::time_point rung{};
    std::thread other;
    int fired = 0;
    loop.SetAfterFrame([&] {
        frames.push_back(Clock::now());
        if (int(frames.size()) == idleFrom)
            other = std::thread([&rung] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                rung = Clock::now();
                wakeup::Notify();
            });
        // Once woken, a timer a second away: the loop sleeps towards it, not its longest wait.
        if (int(frames.size()) == idleFrom + 1)
            world.scheduler().Every(
                10, [&fired] { ++fired; }, 1, nullptr, true);
    });
    loop.Run([&] { return int(frames.size()) >= idleFrom + 2; });
    other.join();
    ASSERT_EQ(int(frames.size()), idleFrom + 2);
    // The frame after the quiet ones came with the notification (and not after 5 s).
    EXPECT_GE(frames[idleFrom], rung);
    EXPECT_LT(frames[idleFrom] - frames[idleFrom - 1], std::chrono::milliseconds(2500));
    // The next one when the timer was due, and the timer fired in it: the sleep's second counts
    // as game time, though longer than the cap of one frame's delta.
    EXPECT_EQ(fired, 1);
    EXPECT_GE(frames[idleFrom + 1] - frames[idleFrom], std::chrono::milliseconds(900));
    EXPECT_LT(frames[idleFrom + 1] - frames[idleFrom], std::chrono::milliseconds(3000));
}

// A frame that drew something, or kept the loop awake, starts the count of quiet frames again.
TEST(FrameLoop, AFrameThatShowsSomethingKeepsThePace) {
    World world;
    FrameLoop loop(world, 60);
    loop.SetLongestIdleWait(5);
    int frame = 0;
    // Frame 20 drew something; from frame 46 on, something polled is in progress. Either alone
    // leaves fewer than kQuietFrames quiet frames in a row.
    loop.SetQuietCheck([&] { return frame != 20; });
    loop.SetAfterFrame([&] {
        ++frame;
        if (frame > 45) wakeup::StayAwake();
    });
    const auto start = Clock::now();
    loop.Run([&] { return frame >= 90; });
    // Ninety frames at 60 a second, with no sleep of seconds between them.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(4500));
}

// The idle sleep on a platform's queue: a notification before it means no sleep at all, and one
// during it ends it through the platform's wake.
namespace fake_queue {
std::mutex mutex;
std::condition_variable cv;
bool woken = false;
int sleeps = 0;
void Sleep(Clock::time_point deadline) {
    std::unique_lock lock(mutex);
    ++sleeps;
    cv.wait_until(lock, deadline, [] { return woken; });
    woken = false;
}
void Wake() {
    std::lock_guard lock(mutex);
    woken = true;
    cv.notify_all();
}
}  // namespace fake_queue

TEST(FrameLoop, TheIdleSleepOnAPlatformQueueEndsWithANotification) {
    wakeup::SetIdleSleeper({fake_queue::Sleep, fake_queue::Wake});
    wakeup::Clear();
    wakeup::Notify();
    auto start = Clock::now();
    wakeup::SleepIdleUntil(start + std::chrono::seconds(5));
    EXPECT_EQ(fake_queue::sleeps, 0);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));

    std::thread later([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        wakeup::Notify();
    });
    start = Clock::now();
    wakeup::SleepIdleUntil(start + std::chrono::seconds(5));
    later.join();
    EXPECT_EQ(fake_queue::sleeps, 1);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
    wakeup::SetIdleSleeper({});
}

}  // namespace
}  // namespace engine
