/*
 * Tests three timer and dispatch helpers. WindowTimers runs timers by id on a manual clock and
 * passes each firing id to one handler, so a test can advance time and compare the exact list of
 * ids and times. A handler may set or kill timers while it runs, and destroying the owner cancels
 * its timers. QtTimerService and QtDispatcher are checked against the real event loop, including
 * calls made from a worker thread, which must run on the UI thread.
 */
#include "ui/kit/window_timers.h"

#include <atomic>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include "platform/manual_clock.h"
#include "ui/kit/qt_dispatcher.h"
#include "ui/kit/qt_timer_service.h"

using namespace std::chrono_literals;
using vantorix::ManualClock;
using vantorix::TimerRepeat;
using vantorix::ui::QtDispatcher;
using vantorix::ui::QtTimerService;
using vantorix::ui::WindowTimers;

namespace {

// One firing: the timer id and the clock time when its handler ran.
struct Fired {
    int id;
    std::chrono::milliseconds at;
    bool operator==(const Fired&) const = default;
};

class WindowTimersTest : public ::testing::Test {
protected:
    ManualClock clock;
    std::vector<Fired> fired;
    // Optional extra action run after each firing is recorded, so a test can act from inside the
    // handler.
    std::function<void(int)> extra;
    WindowTimers timers{clock, [this](int id) {
                            fired.push_back({id, clock.now()});
                            if (extra)
                                extra(id);
                        }};
};

TEST_F(WindowTimersTest, OneShotFiresOnceAndIsThenNoLongerSet)
{
    timers.set(1011, 100ms, TimerRepeat::Once);
    EXPECT_TRUE(timers.isSet(1011));
    clock.advance(1s);
    // Advancing a full second fires the one-shot timer only once, at 100 ms.
    EXPECT_EQ(fired, (std::vector<Fired>{{1011, 100ms}}));
    EXPECT_FALSE(timers.isSet(1011));
}

TEST_F(WindowTimersTest, RepeatingTimerFiresUntilKilled)
{
    timers.set(100, 50ms);
    clock.advance(160ms);
    timers.kill(100);
    clock.advance(1s);
    // Advancing 160 ms fires the timer at 50, 100 and 150 ms. After the kill no clock timer
    // remains.
    EXPECT_EQ(fired, (std::vector<Fired>{{100, 50ms}, {100, 100ms}, {100, 150ms}}));
    EXPECT_FALSE(clock.hasTimers());
}

TEST_F(WindowTimersTest, SettingARunningIdRestartsIt)
{
    // Three quick selections in a combo: one switch, 400 ms after the last.
    for (int i = 0; i < 3; ++i) {
        timers.set(1055, 400ms, TimerRepeat::Once);
        clock.advance(150ms);
    }
    clock.advance(1s);
    // Sets happen at 0, 150 and 300 ms. Each one restarts the timer, so it fires once at 300 + 400
    // = 700 ms.
    EXPECT_EQ(fired, (std::vector<Fired>{{1055, 700ms}}));
}

TEST_F(WindowTimersTest, HandlerMayReArmOrKillTheTimerThatFired)
{
    int rounds = 0;
    extra = [&](int id) {
        if (id == 1 && ++rounds < 3)
            timers.set(1, 10ms, TimerRepeat::Once);
        if (id == 2)
            timers.kill(2);
    };
    timers.set(1, 10ms, TimerRepeat::Once);
    timers.set(2, 25ms);
    clock.advance(100ms);
    // Timer 1 re-arms itself at 10 and 20 ms but not at 30 ms, when rounds reaches 3. Timer 2
    // fires at 25 ms and kills itself, so it never fires at 50 or 75 ms.
    EXPECT_EQ(fired, (std::vector<Fired>{{1, 10ms}, {1, 20ms}, {2, 25ms}, {1, 30ms}}));
}

TEST_F(WindowTimersTest, DestroyingTheOwnerStopsItsTimers)
{
    {
        // This owner does not use the fixture's extra hook and only records what fires.
        WindowTimers local(clock, [this](int id) { fired.push_back({id, clock.now()}); });
        local.set(5, 10ms);
        local.set(6, 20ms, TimerRepeat::Once);
    }
    clock.advance(1s);
    EXPECT_TRUE(fired.empty());
    EXPECT_FALSE(clock.hasTimers());
}

TEST(QtTimerServiceTest, TimersRunOnTheEventLoopAndStopWhenCancelled)
{
    QtTimerService service;
    int once = 0;
    int repeating = 0;
    bool cancelledRan = false;
    service.startTimer(1ms, TimerRepeat::Once, [&] { ++once; });
    const auto every = service.startTimer(1ms, TimerRepeat::Every, [&] { ++repeating; });
    const auto cancelled = service.startTimer(1ms, TimerRepeat::Once, [&] { cancelledRan = true; });
    // Cancelling before the event loop has run means this callback never runs.
    service.cancelTimer(cancelled);
    EXPECT_TRUE(QTest::qWaitFor([&] { return repeating >= 3; }, 5000));
    service.cancelTimer(every);
    const int stoppedAt = repeating;
    // One more event pass after the cancel shows that no further repeats arrive.
    QCoreApplication::processEvents();
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeating, stoppedAt);
    EXPECT_FALSE(cancelledRan);
}

TEST(QtTimerServiceTest, TimerStartedByAWorkerFiresOnTheUiThread)
{
    QtTimerService service;
    std::atomic<QThread*> firedOn{nullptr};
    // The worker only starts the timer and exits. The callback must still run on the thread that
    // spins the event loop.
    std::thread worker([&] { service.startTimer(1ms, TimerRepeat::Once, [&] { firedOn = QThread::currentThread(); }); });
    worker.join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return firedOn.load() != nullptr; }, 5000));
    EXPECT_EQ(firedOn.load(), QThread::currentThread());
}

TEST(QtDispatcherTest, SendFromAWorkerWaitsForTheUiThread)
{
    QtDispatcher dispatcher;
    QThread* ranOn = nullptr;
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        dispatcher.send([&] { ranOn = QThread::currentThread(); });
        returned = true;
    });
    // The wait runs the event loop, which lets the UI thread carry out the worker's send. Joining
    // first would block the UI thread while the worker waited on it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return returned.load(); }, 5000));
    worker.join();
    EXPECT_EQ(ranOn, QThread::currentThread());
}

TEST(QtDispatcherTest, SendOnTheUiThreadRunsAtOncePostRunsLater)
{
    QtDispatcher dispatcher;
    std::vector<int> order;
    dispatcher.post([&] { order.push_back(2); });
    dispatcher.send([&] { order.push_back(1); });
    // On the UI thread, send runs at once, while the posted call waits for the event loop, so 1
    // comes before 2.
    EXPECT_EQ(order, (std::vector<int>{1}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return order.size() == 2; }, 5000));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

} // namespace
