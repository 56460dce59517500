/*
 * Tests LedState, the store of per-LED colours, and the frame helpers that serialise it. A colour
 * packs into a 32-bit word with red in the low byte and brightness in the high byte. Indices
 * outside the count are ignored on write and read as zero. setCount clears the colours and clamps
 * to kCapacity. buildLedFrame writes three brightness-scaled bytes per LED and zeroes the rest of
 * the frame. A change listener is called once after watchForChange arms it, on the first write
 * that really changes something.
 */
#include "lighting/led_frame.h"
#include "lighting/led_state.h"

#include <functional>

#include <gtest/gtest.h>

using namespace vantorix;

TEST(LedStateTest, WordPacksRedLowBrightnessHigh)
{
    constexpr LedColour led{0x11, 0x22, 0x33, 0x44};
    // Byte by byte from the low end: red 0x11, green 0x22, blue 0x33, brightness 0x44. The
    // static_asserts require both helpers to be constexpr.
    static_assert(packLedColour(led) == 0x44332211u);
    static_assert(unpackLedColour(0x44332211u) == led);

    LedState leds(3);
    leds.SetLedColour(1, 0x44332211u);
    EXPECT_EQ(leds.led(1), led);
}

TEST(LedStateTest, IndicesOutsideTheCountReadZeroAndWriteNothing)
{
    LedState leds(4);
    leds.fill({1, 2, 3, 4});
    // Covers a negative index, an index equal to the count, and indices far past it, including the
    // frame's 169 and 170.
    for (int index : {-1, 4, 5, 169, 170, 1000}) {
        leds.SetLedColour(index, 0xFFFFFFFFu);
        EXPECT_EQ(leds.GetLedColour(index), 0u) << "index " << index;
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(leds.led(i), (LedColour{1, 2, 3, 4}));
}

TEST(LedStateTest, SetCountClearsAndStaysWithinTheFrame)
{
    LedState leds(15);
    leds.fill({9, 9, 9, 9});
    leds.setCount(13);
    EXPECT_EQ(leds.count(), 13);
    // The LEDs kept after shrinking read zero, so setCount clears them.
    EXPECT_EQ(leds.GetLedColour(0), 0u);

    leds.setCount(500);
    // Counts above kCapacity clamp to it, and negative counts clamp to 0.
    EXPECT_EQ(leds.count(), LedState::kCapacity);
    leds.setCount(-3);
    EXPECT_EQ(leds.count(), 0);
}

TEST(LedFrameTest, ScalesEachLedByItsBrightnessAtThreeBytesApart)
{
    LedState leds(3);
    leds.setLed(0, {255, 128, 0, 128});
    leds.setLed(1, {255, 255, 255, 255});
    leds.setLed(2, {200, 100, 50, 0});

    LedFrame frame;
    frame.fill(0xEE); // stale bytes from an earlier, longer frame
    // The return value is the number of bytes written, three per LED.
    EXPECT_EQ(buildLedFrame(leds, frame), 9u);

    // Consistent with colour × brightness / 256 rounded down, for example 255×128/256 = 127 and
    // 255×255/256 = 254. Brightness 0 gives all zeros.
    const std::uint8_t expected[] = {127, 64, 0, 254, 254, 254, 0, 0, 0};
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(frame[i], expected[i]) << "byte " << i;
    for (std::size_t i = std::size(expected); i < frame.size(); ++i)
        ASSERT_EQ(frame[i], 0) << "byte " << i;
}

TEST(LedFrameTest, FullCountFillsTheFrameAndPlaceLedSkipsWhatDoesNotFit)
{
    LedState leds(LedState::kCapacity);
    leds.fill({255, 255, 255, 255});
    LedFrame frame;
    // kCapacity LEDs fill 510 bytes, which is 170 × 3, and byte 510 stays zero.
    EXPECT_EQ(buildLedFrame(leds, frame), 510u);
    EXPECT_EQ(frame[509], 254);
    EXPECT_EQ(frame[510], 0);

    // Both an index whose three bytes pass the frame end and a negative index are skipped.
    placeLed(frame, 170, {255, 255, 255, 255}); // bytes 510..512 would overrun
    placeLed(frame, -1, {255, 255, 255, 255});
    EXPECT_EQ(frame[510], 0);
    EXPECT_EQ(frame[511], 0);
}

TEST(LedStateTest, AnArmedWatchIsToldOnceOfTheFirstWriteThatChangesAColour)
{
    struct Case {
        const char* name;
        std::function<void(LedState&)> write;
        int calls; // of the listener, with the watch armed before the write
    };
    // The listener ignores a write of the colour already there and a write to an index outside the
    // count. Two changes in a row still give one call, and noteChange counts as a change with no
    // colour at all.
    const Case cases[] = {
        {"a new colour", [](LedState& leds) { leds.setLed(1, {9, 9, 9, 255}); }, 1},
        {"the same colour", [](LedState& leds) { leds.setLed(1, {1, 2, 3, 4}); }, 0},
        {"a fill that changes", [](LedState& leds) { leds.fill({5, 5, 5, 5}); }, 1},
        {"a fill of what is there", [](LedState& leds) { leds.fill({1, 2, 3, 4}); }, 0},
        {"an index outside", [](LedState& leds) { leds.SetLedColour(7, 0xFFu); }, 0},
        {"two changes", [](LedState& leds) { leds.setLed(0, {0, 0, 0, 0}); leds.setLed(2, {0, 0, 0, 0}); }, 1},
        {"a change that is no colour", [](LedState& leds) { leds.noteChange(); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LedState leds(3);
        int calls = 0;
        leds.setChangeListener([&] { ++calls; });
        // This fill happens before the watch is armed, so it gives known colours without a call.
        leds.fill({1, 2, 3, 4});
        EXPECT_EQ(calls, 0) << "nobody watches yet";
        leds.watchForChange();
        c.write(leds);
        EXPECT_EQ(calls, c.calls);
    }
}
