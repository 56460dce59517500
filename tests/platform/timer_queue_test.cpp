#include "platform/timer_queue.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using vantorix::CoarseDue;

TEST(CoarseDueTest, RoundsUpToAGrainOfAtMostOneTwentiethOfTheDelay)
{
    struct Case {
        std::chrono::milliseconds now;
        std::chrono::milliseconds delay;
        std::chrono::milliseconds due;
    };
    const Case cases[] = {
        {1234ms, 5ms, 1239ms},         // too short to move: on time
        {1234ms, 199ms, 1433ms},       // a grain of 10 ms would be more than a twentieth
        {1234ms, 200ms, 1440ms},       // 10 ms grains
        {1234ms, 5000ms, 6300ms},      // 100 ms grains
        {1200ms, 5000ms, 6200ms},      // already on a grain: not moved
        {1234ms, 30000ms, 32000ms},    // 1 s grains
        {0ms, 10000ms, 10000ms},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CoarseDue(c.now, c.delay), c.due) << c.now.count() << " + " << c.delay.count();
}

TEST(CoarseDueTest, TimersStartedApartComeDueTogether)
{
    // Three devices' keep-alives armed a few milliseconds apart wake once.
    EXPECT_EQ(CoarseDue(10'003ms, 5000ms), CoarseDue(10'041ms, 5000ms));
    EXPECT_EQ(CoarseDue(10'041ms, 5000ms), CoarseDue(10'099ms, 5000ms));
}
