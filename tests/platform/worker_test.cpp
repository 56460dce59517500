/*
 * Tests Worker, which runs a body on its own thread and hands it a StopEvent. stop sets that event
 * and joins, then reports the outcome. Ended means the body returned. TimedOut means the body
 * outlasted the bound and was detached. NotRunning means nothing was started. Also covers the
 * thread name the worker sets, and StopEvent's own wait, set and reset.
 */
#include "platform/worker.h"

#include <atomic>
#include <memory>
#include <string>
#include <utility>

#include <pthread.h>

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
    // Spin until the body runs, so running() is checked while the thread really is inside it.
    while (!started)
        std::this_thread::yield();
    EXPECT_TRUE(worker.running());
    // stop sets the event the body is blocked on, so the join completes and the result is Ended.
    EXPECT_EQ(worker.stop(), Worker::StopResult::Ended);
    EXPECT_FALSE(worker.running());
}

TEST(WorkerTest, OverrunningBodyIsDetachedAfterTheBound)
{
    // A detached body runs on after the test returns, so it shares what it
    // uses instead of pointing into this frame.
    struct Shared {
        StopEvent release;
        StopEvent finished;
    };
    auto shared = std::make_shared<Shared>();
    Worker worker;
    // The lambda holds the shared_ptr by value, keeping both events alive for as long as the
    // detached thread needs them.
    worker.start([shared](const StopEvent&) {
        shared->release.waitFor(5s);
        shared->finished.set();
    });
    const auto before = std::chrono::steady_clock::now();
    // The body ignores the stop event, so after 20 ms stop gives up, detaches the thread and
    // reports TimedOut. The 2 s check shows it did not wait out the body's 5 s.
    EXPECT_EQ(worker.stop(20ms), Worker::StopResult::TimedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
    EXPECT_FALSE(worker.running());

    // The detached thread runs out on its own once released.
    EXPECT_FALSE(shared->finished.isSet());
    shared->release.set();
    EXPECT_TRUE(shared->finished.waitFor(5s));
}

TEST(WorkerTest, TheThreadCarriesItsNameCutToWhatTheSystemKeeps)
{
    // The system keeps at most 15 characters of a thread name, so "light:MousePad-and-more" shows
    // as its first 15 characters, "light:MousePad-".
    const std::pair<std::string, std::string> cases[] = {
        {"discovery", "discovery"},
        {"light:MousePad-and-more", "light:MousePad-"},
    };
    for (const auto& [given, shown] : cases) {
        Worker worker;
        std::string seen;
        worker.start(
            [&](const StopEvent&) {
                // Sixteen bytes hold the longest kept name plus its terminating NUL.
                char name[16] = {};
                pthread_getname_np(pthread_self(), name, sizeof name);
                seen = name;
            },
            given);
        // stop joins the thread, so seen has been written before it is compared.
        worker.stop();
        EXPECT_EQ(seen, shown) << given;
    }
}

TEST(WorkerTest, StopWithoutStartAndRestart)
{
    Worker worker;
    EXPECT_EQ(worker.stop(), Worker::StopResult::NotRunning);
    std::atomic<int> runs{0};
    // start is called twice without a stop between; both bodies run, and the single stop
    // afterwards still reports Ended.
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
    // Not set yet, so the 1 ms wait times out and returns false.
    EXPECT_FALSE(event.waitFor(1ms));
    event.set();
    // Once set, even a zero-length wait returns true at once.
    EXPECT_TRUE(event.waitFor(0ms));
    EXPECT_TRUE(event.isSet());
    event.reset();
    EXPECT_FALSE(event.isSet());
}
