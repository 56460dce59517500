/*
 * Tests TimerLightingClock driven by a ManualClock. A Sleeper blocks in sleepUntil on its own
 * thread, and the test waits through runUntil until the lighting clock has counted the sleep
 * before moving manual time. A sleep ends when time reaches the deadline or when the StopEvent is
 * set, and the wake path leaves no timer behind. A deadline at or before now returns at once
 * without counting a sleep.
 */
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "lighting/lighting_clock.h"
#include "platform/manual_clock.h"

using namespace std::chrono_literals;
using namespace vantorix;

namespace {

// A sleeper on its own thread, as a lighting thread is.
class Sleeper {
public:
    // The thread captures clock and wake by reference, so both must outlive the Sleeper. The
    // destructor's join waits until the sleep has ended.
    Sleeper(LightingClock& clock, StopEvent& wake, std::chrono::milliseconds deadline)
        : m_thread([&clock, &wake, deadline, this] {
              clock.sleepUntil(wake, deadline);
              m_woken = true;
          })
    {
    }
    ~Sleeper() { m_thread.join(); }
    bool woken() const { return m_woken.load(); }

private:
    // Declared before m_thread so it is built before the thread can write it, since members are
    // initialised in declaration order.
    std::atomic<bool> m_woken{false};
    std::thread m_thread;
};

class TimerLightingClockTest : public ::testing::Test {
protected:
    // Runs the manual clock until the sleeper has entered its wait, so a later advance meets a
    // waiting timer. Returns runUntil's result.
    bool asleep(std::uint64_t sleeps) { return clock.runUntil([&] { return lighting.sleeps() == sleeps; }); }

    ManualClock clock;
    TimerLightingClock lighting{clock};
    StopEvent wake;
};

} // namespace

TEST_F(TimerLightingClockTest, SleeperWakesWhenTheClockReachesItsDeadline)
{
    Sleeper sleeper(lighting, wake, 10ms);
    ASSERT_TRUE(asleep(1));
    // One millisecond short of the 10 ms deadline, so the sleeper must still be waiting.
    clock.advance(9ms);
    EXPECT_FALSE(sleeper.woken());
    clock.advance(1ms);
    EXPECT_TRUE(clock.runUntil([&] { return sleeper.woken(); }));
    // The lighting clock reads the manual clock's time, which has moved exactly 10 ms.
    EXPECT_EQ(lighting.now(), 10ms);
}

TEST_F(TimerLightingClockTest, WakeEventEndsTheSleepAndCancelsItsTimer)
{
    {
        Sleeper sleeper(lighting, wake, 1000ms);
        ASSERT_TRUE(asleep(1));
        wake.set();
        EXPECT_TRUE(clock.runUntil([&] { return sleeper.woken(); }));
    }
    // The wake cancelled the timer, and no time passed.
    EXPECT_FALSE(clock.hasTimers());
    EXPECT_EQ(lighting.now(), 0ms);
}

TEST_F(TimerLightingClockTest, DeadlineAlreadyPassedDoesNotSleep)
{
    clock.advance(5ms);
    // The first deadline equals now and the second is before it.
    lighting.sleepUntil(wake, 5ms);
    lighting.sleepUntil(wake, 1ms);
    EXPECT_EQ(lighting.sleeps(), 0u);
    EXPECT_FALSE(clock.hasTimers());
}
