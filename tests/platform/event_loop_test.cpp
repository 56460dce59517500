#include "platform/event_loop.h"

#include <thread>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using vantorix::EventLoop;
using vantorix::TimerRepeat;

TEST(EventLoopTest, RunsSentTasksAndTimersThenQuits)
{
    EventLoop loop;
    int sent = 0;
    std::thread worker([&] {
        loop.send([&] { ++sent; });
        loop.send([&] { ++sent; });
        loop.post([&] { loop.startTimer(10ms, TimerRepeat::Once, [&] { loop.quit(); }); });
    });
    loop.run();
    worker.join();
    EXPECT_EQ(sent, 2);
}

TEST(EventLoopTest, QuitReleasesSendersThatWereNeverServed)
{
    EventLoop loop;
    loop.quit();
    loop.run();
    std::thread late([&] { loop.send([] {}); });
    late.join(); // must not hang
    SUCCEED();
}

TEST(EventLoopTest, ATimerStartedFromAnotherThreadWakesTheSleepingLoop)
{
    EventLoop loop;
    // The loop sleeps with nothing to do when the timer arrives; missing
    // that wake would hang here.
    std::thread worker([&] { loop.startTimer(0ms, TimerRepeat::Once, [&] { loop.quit(); }); });
    loop.run();
    worker.join();
    SUCCEED();
}
