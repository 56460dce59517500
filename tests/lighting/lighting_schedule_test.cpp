/*
 * Tests LightingSchedule. It maps a mode byte to a LightingStep and counts ticks until that step
 * is due at the speed's interval, while per-LED modes run every tick. The reference loop calls
 * tick once per tick. The sleeping loop jumps ahead by ticksUntilDue, is cut short by setting
 * changes, and replays the per-LED runs a jump covered. A seeded random script checks that both
 * loops give the same list of (tick, step) pairs.
 */
#include "lighting/lighting_schedule.h"
#include "lighting/lighting_tables.h"

#include <random>
#include <vector>

#include <gtest/gtest.h>

using namespace vantorix;

namespace {

struct Setting {
    std::uint8_t mode;
    std::uint8_t speed;
};

// A setting that takes effect from the given tick on.
struct Change {
    int tick;
    Setting setting;
};

struct Ran {
    int tick;
    LightingStep step;
    // Defaulted equality lets the two lists be compared whole.
    bool operator==(const Ran&) const = default;
};

// The reference: a thread that wakes every tick.
std::vector<Ran> tickEveryMillisecond(const std::vector<Change>& script, int ticks)
{
    LightingSchedule schedule;
    std::vector<Ran> ran;
    std::size_t next = 0;
    Setting setting{};
    for (int tick = 1; tick <= ticks; ++tick) {
        // A change due at this tick takes effect before this tick's step.
        while (next < script.size() && script[next].tick <= tick)
            setting = script[next++].setting;
        const LightingStep step = schedule.tick(setting.mode, setting.speed);
        if (step != LightingStep::None)
            ran.push_back({tick, step});
    }
    return ran;
}

// A thread that sleeps until the next step is due, woken early when the
// setting changes.
std::vector<Ran> sleepUntilDue(const std::vector<Change>& script, int ticks)
{
    LightingSchedule schedule;
    std::vector<Ran> ran;
    std::size_t next = 0;
    Setting setting{};
    int now = 0;
    while (now < ticks) {
        // Changes are applied for the next tick, now+1, which matches the reference applying them
        // before stepping.
        while (next < script.size() && script[next].tick <= now + 1)
            setting = script[next++].setting;
        int sleep = schedule.ticksUntilDue(setting.mode, setting.speed);
        // The delay in time is the tick count times the length of one pass.
        EXPECT_EQ(schedule.nextStepDelay(setting.mode, setting.speed), sleep * LightingSchedule::kPass);
        if (next < script.size())
            sleep = std::min(sleep, script[next].tick - 1 - now); // woken by the change
        // Never sleeps past the end of the script.
        sleep = std::min(sleep, ticks - now);
        now += sleep;
        const LightingSchedule::Due due = schedule.advance(sleep, setting.mode, setting.speed);
        if (due.step == LightingStep::PerLed) {
            // Per-LED steps ran once per tick, so runs of 3 ending at 12 become ticks 10, 11 and
            // 12.
            for (int i = due.runs - 1; i >= 0; --i)
                ran.push_back({now - i, due.step});
        } else {
            EXPECT_LE(due.runs, 1) << "a sleep never spans two steps";
            if (due.runs == 1)
                ran.push_back({now, due.step});
        }
    }
    return ran;
}

} // namespace

TEST(LightingScheduleTest, ModesMapToTheirSteps)
{
    const LightingSchedule schedule;
    // Modes 0 to 8 have their own steps, and 9 and above fall back to PerLed.
    const std::pair<std::uint8_t, LightingStep> cases[] = {
        {0, LightingStep::KindFirst}, {1, LightingStep::Spectrum},   {2, LightingStep::Breathing},
        {3, LightingStep::Static},    {4, LightingStep::Blink},      {5, LightingStep::PerLed},
        {6, LightingStep::KindThird}, {7, LightingStep::KindSecond}, {8, LightingStep::Off},
        {9, LightingStep::PerLed},    {255, LightingStep::PerLed},
    };
    for (const auto& [mode, step] : cases)
        EXPECT_EQ(schedule.stepFor(mode), step) << "mode " << int(mode);
}

TEST(LightingScheduleTest, AKindCanBringItsOwnTable)
{
    static constexpr std::array<LightingStep, 2> kTable{LightingStep::Off, LightingStep::BlinkFourColours};
    LightingSchedule schedule(kTable);
    // A mode past the end of a kind's own table also gives PerLed.
    EXPECT_EQ(schedule.stepFor(1), LightingStep::BlinkFourColours);
    EXPECT_EQ(schedule.stepFor(2), LightingStep::PerLed);
}

TEST(LightingScheduleTest, StepRunsWhenTheCountReachesTheSpeedInterval)
{
    for (std::uint8_t speed = 0; speed < 5; ++speed) {
        LightingSchedule schedule;
        const int interval = kSpeedIntervals[speed];
        std::vector<int> ranAt;
        for (int tick = 1; tick <= 3 * interval; ++tick) {
            if (schedule.tick(2, speed) == LightingStep::Breathing)
                ranAt.push_back(tick);
        }
        // The step runs at each whole multiple of the speed's interval and nowhere else.
        EXPECT_EQ(ranAt, (std::vector<int>{interval, 2 * interval, 3 * interval})) << "speed " << int(speed);
    }
}

TEST(LightingScheduleTest, CountCarriesAcrossSettingChanges)
{
    LightingSchedule schedule;
    EXPECT_EQ(schedule.advance(20, 1, 0).runs, 0); // count 20 of 28
    // A faster speed whose interval the count has already passed: due at once.
    EXPECT_EQ(schedule.ticksUntilDue(1, 4), 1);
    EXPECT_EQ(schedule.tick(1, 4), LightingStep::Spectrum);
    EXPECT_EQ(schedule.count(), 0);

    // Per-LED modes keep counting; back on a timed mode the step is due at once.
    EXPECT_EQ(schedule.advance(100, 12, 0).runs, 100);
    EXPECT_EQ(schedule.tick(3, 0), LightingStep::Static);
}

TEST(LightingScheduleTest, SleepingGivesTheSameStepsAsTickingEveryMillisecond)
{
    std::mt19937 random(20240611); // fixed seed: the same script every run
    std::uniform_int_distribution<int> gap(1, 90);
    std::uniform_int_distribution<int> mode(0, 11);
    std::uniform_int_distribution<int> speed(0, 6); // 5 and 6 stand for bad values from a file
    // The script starts with breathing at speed 0 on tick 1, and its changes come 1 to 90 ticks
    // apart until past tick 20000.
    std::vector<Change> script{{1, {2, 0}}};
    int tick = 1;
    while (tick < 20000) {
        tick += gap(random);
        script.push_back({tick, {static_cast<std::uint8_t>(mode(random)), static_cast<std::uint8_t>(speed(random))}});
    }
    const std::vector<Ran> reference = tickEveryMillisecond(script, 20000);
    // At least 500 steps makes sure the comparison covers many steps rather than a nearly empty
    // list.
    ASSERT_GT(reference.size(), 500u);
    EXPECT_EQ(sleepUntilDue(script, 20000), reference);
}
