#include "platform/worker.h"

#include <atomic>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using vantorix::StopEvent;
using vantorix::Worker;

TEST(WorkerTest, BodyBlockedOnStopEventEndsWhenStopped)
{
    Worker worker;
    std::atomic<bool> started{false};
    worker.start([&](const StopEvent& stop) {
        started = true;
        stop.wait();
    });
    while (!started)
        std::this_thread::yield();
    EXPECT_TRUE(worker.running());
    EXPECT_EQ(worker.stop(), Worker::StopResult::Ended);
    EXPECT_FALSE(worker.running());
}

TEST(WorkerTest, OverrunningBodyIsDetachedAfterTheBound)
{
    Worker worker;
    StopEvent release;
    worker.start([&](const StopEvent&) { release.waitFor(5s); });
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(worker.stop(20ms), Worker::StopResult::TimedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
    release.set(); // let the detached thread run out before the test ends
}

TEST(WorkerTest, StopWithoutStartAndRestart)
{
    Worker worker;
    EXPECT_EQ(worker.stop(), Worker::StopResult::NotRunning);
    std::atomic<int> runs{0};
    for (int i = 0; i < 2; ++i)
        worker.start([&](const StopEvent& stop) {
            ++runs;
            stop.wait();
        });
    EXPECT_EQ(worker.stop(), Worker::StopResult::Ended);
    EXPECT_EQ(runs, 2);
}

TEST(StopEventTest, WaitReturnsFalseOnTimeoutAndTrueOnceSet)
{
    StopEvent event;
    EXPECT_FALSE(event.waitFor(1ms));
    event.set();
    EXPECT_TRUE(event.waitFor(0ms));
    EXPECT_TRUE(event.isSet());
    event.reset();
    EXPECT_FALSE(event.isSet());
}
