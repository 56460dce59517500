/*
 * Tests for ManualClock, a test clock whose time moves only through advance(). Timers fire in due
 * order during an advance, and send() runs a task on the clock's own thread, blocking a worker
 * thread until runUntil() services the task.
 */
#include "platform/manual_clock.h"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using vantorix::ManualClock;
using vantorix::TimerRepeat;

TEST(ManualClockTest, TimersFireInDueOrderOnlyWhenTimeAdvances)
{
    ManualClock clock;
    std::vector<std::string> fired;
    // Timers with the same due time fire in the order they were started.
    clock.startTimer(500ms, TimerRepeat::Once, [&] { fired.push_back("b500"); });
    clock.startTimer(5ms, TimerRepeat::Once, [&] { fired.push_back("a5"); });
    clock.startTimer(500ms, TimerRepeat::Once, [&] { fired.push_back("c500"); });

    // 4 ms is short of the first due time of 5 ms, so nothing fires.
    clock.advance(4ms);
    EXPECT_TRUE(fired.empty());
    clock.advance(496ms);
    EXPECT_EQ(fired, (std::vector<std::string>{"a5", "b500", "c500"}));
    EXPECT_EQ(clock.now(), 500ms);
}

TEST(ManualClockTest, RepeatingTimerAndCancel)
{
    ManualClock clock;
    int count = 0;
    const auto id = clock.startTimer(100ms, TimerRepeat::Every, [&] { ++count; });
    // After 350 ms the timer has fired at 100, 200 and 300 ms, which makes three times.
    clock.advance(350ms);
    EXPECT_EQ(count, 3);
    clock.cancelTimer(id);
    clock.advance(1s);
    EXPECT_EQ(count, 3);
    // Cancelling the repeating timer leaves no timer at all.
    EXPECT_FALSE(clock.hasTimers());
}

TEST(ManualClockTest, TimerArmedFromCallbackSeesTheFiringTime)
{
    ManualClock clock;
    std::vector<std::chrono::milliseconds> times;
    clock.startTimer(500ms, TimerRepeat::Once, [&] {
        times.push_back(clock.now());
        // Started inside the callback at 500 ms, so it falls due at 505 ms, still within the same
        // advance.
        clock.startTimer(5ms, TimerRepeat::Once, [&] { times.push_back(clock.now()); });
    });
    clock.advance(1s);
    EXPECT_EQ(times, (std::vector<std::chrono::milliseconds>{500ms, 505ms}));
}

TEST(ManualClockTest, SendFromWorkerBlocksUntilTheUiThreadRunsIt)
{
    ManualClock clock;
    bool ran = false;
    bool returned = false;
    std::thread worker([&] {
        clock.send([&] { ran = true; });
        returned = true;
    });
    // runUntil runs the task that the worker sent until the predicate holds; the worker stays
    // blocked in send() until then.
    ASSERT_TRUE(clock.runUntil([&] { return ran; }));
    worker.join();
    EXPECT_TRUE(returned);
}

TEST(ManualClockTest, SendOnUiThreadRunsAtOnce)
{
    ManualClock clock;
    bool ran = false;
    // On the clock's own thread, nothing needs to wait, so the task runs before send() returns.
    clock.send([&] { ran = true; });
    EXPECT_TRUE(ran);
}
