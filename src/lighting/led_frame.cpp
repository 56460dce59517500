/*
 * Packs LED colours into the streamed frame as three bytes per LED, red, green and blue, each
 * scaled by the LED's own brightness; bytes past the LED count stay 0.
 */
#include "led_frame.h"

namespace vantorix {

namespace {
constexpr int kBytesPerLed = 3;
}

void placeLed(LedFrame& frame, int position, LedColour led)
{
    // 512 / 3 gives 170 positions (0..169); these use 510 bytes, so bytes 510 and 511 are always
    // 0.
    if (position < 0 || static_cast<std::size_t>(position) >= kLedFrameSize / kBytesPerLed)
        return;
    const auto at = static_cast<std::size_t>(position) * kBytesPerLed;
    frame[at] = scaleByBrightness(led.red, led.brightness);
    frame[at + 1] = scaleByBrightness(led.green, led.brightness);
    frame[at + 2] = scaleByBrightness(led.blue, led.brightness);
}

std::size_t buildLedFrame(const LedState& leds, LedFrame& frame)
{
    frame.fill(0);
    const int count = leds.count();
    for (int i = 0; i < count; ++i)
        placeLed(frame, i, leds.led(i));
    return static_cast<std::size_t>(count) * kBytesPerLed;
}

} // namespace vantorix
