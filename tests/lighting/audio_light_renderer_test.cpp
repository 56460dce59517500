/*
 * Checks AudioLightRenderer by rendering one frame of six band levels into a fresh LedState and
 * comparing each LED with the expected colour. settingFor builds every setting with the same
 * background and foreground colours, so an expected row reads as a pattern of B and F. Each table
 * row uses a new renderer. As a result, state that Flow keeps between frames only shows in
 * FlowRunsAlongTheLeds, which renders several frames in a row.
 */
#include "lighting/audio_light_renderer.h"

#include <array>

#include <gtest/gtest.h>

#include "lighting/audio_capture_protocol.h"

namespace vantorix {
namespace {

using audio_capture::kFullScale;
using Levels = std::array<int, audio_capture::kLevelCount>;

// Background and foreground are distinct, so a B/F mismatch points to the exact LED that took the
// wrong colour.
constexpr LedColour kBack{0, 0, 40, 255};
constexpr LedColour kFore{200, 100, 0, 255};

// Only the effect number and the two colours are set; every other field keeps its default, so the
// multi-colour flag is off.
AudioLightSetting settingFor(int effect)
{
    AudioLightSetting s;
    s.audioMode = static_cast<std::uint8_t>(effect);
    s.bkRed = kBack.red;
    s.bkGreen = kBack.green;
    s.bkBlue = kBack.blue;
    s.fgRed = kFore.red;
    s.fgGreen = kFore.green;
    s.fgBlue = kFore.blue;
    return s;
}

TEST(AudioLightRenderer, EffectsFollowTheLevels)
{
    struct Row {
        const char* what;
        int effect;
        Levels levels;
        std::array<LedColour, 12> expected;
    };
    constexpr LedColour B = kBack;
    constexpr LedColour F = kFore;
    // With 12 LEDs and six bands, each band owns two LEDs. Band 2 at full scale therefore lights
    // LEDs 4 and 5. In the Flow row, LEDs 1 to 11 expect a default LedColour because one frame
    // only reaches LED 0.
    const Row rows[] = {
        {"music: LEDs of the loud band light up", AudioLightRenderer::Music, {0, 0, kFullScale, 0, 0, 0},
         {B, B, B, B, F, F, B, B, B, B, B, B}},
        {"music: silence shows the background", AudioLightRenderer::Music, {}, {B, B, B, B, B, B, B, B, B, B, B, B}},
        {"pulse: the bass lights every LED", AudioLightRenderer::Pulse, {kFullScale, 0, 0, 0, 0, 0},
         {F, F, F, F, F, F, F, F, F, F, F, F}},
        {"pulse: treble alone does not", AudioLightRenderer::Pulse, {0, 0, 0, 0, 0, kFullScale},
         {B, B, B, B, B, B, B, B, B, B, B, B}},
        {"flow: the loudness enters at the first LED", AudioLightRenderer::Flow, {0, 0, 0, kFullScale, 0, 0},
         {F, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}}},
        {"rainbow: dark in silence", AudioLightRenderer::Rainbow, {},
         {LedColour{0, 0, 0, 255}, LedColour{0, 0, 0, 255}, LedColour{0, 0, 0, 255}, LedColour{0, 0, 0, 255},
          LedColour{0, 0, 0, 255}, LedColour{0, 0, 0, 255}, LedColour{0, 0, 0, 255}, LedColour{0, 0, 0, 255},
          LedColour{0, 0, 0, 255}, LedColour{0, 0, 0, 255}, LedColour{0, 0, 0, 255}, LedColour{0, 0, 0, 255}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        LedState leds(12);
        AudioLightRenderer renderer;
        // The frame is rendered once at value 255. The Rainbow row expects black LEDs whose fourth
        // field is 255.
        renderer.render(settingFor(row.effect), row.levels, 255, leds);
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(leds.led(i), row.expected[i]) << "LED " << i;
    }
}

TEST(AudioLightRenderer, FlowRunsAlongTheLeds)
{
    LedState leds(4);
    AudioLightRenderer renderer;
    const AudioLightSetting setting = settingFor(AudioLightRenderer::Flow);
    // Only the first band, the bass, is at full scale. The next two silent frames move that value
    // two LEDs along, from LED 0 to LED 2, and LED 0 falls back to the background.
    renderer.render(setting, Levels{kFullScale}, 255, leds);
    renderer.render(setting, Levels{}, 255, leds);
    renderer.render(setting, Levels{}, 255, leds);
    EXPECT_EQ(leds.led(0), kBack);
    EXPECT_EQ(leds.led(2), kFore);
}

TEST(AudioLightRenderer, MultiColourGivesEachBandItsHue)
{
    LedState leds(6);
    AudioLightRenderer renderer;
    AudioLightSetting setting = settingFor(AudioLightRenderer::Music);
    setting.fgMultiColor = 1;
    // With six LEDs each band owns one LED. LED 3 belongs to band 3 of 6, halfway through the
    // bands, and it expects the wheel entry halfway round.
    renderer.render(setting, Levels{kFullScale, kFullScale, kFullScale, kFullScale, kFullScale, kFullScale}, 255,
                    leds);
    EXPECT_EQ(leds.led(0), ledColour(kColourWheel[0], 255));
    EXPECT_EQ(leds.led(3), ledColour(kColourWheel[kWheelSize / 2], 255));
}

} // namespace
} // namespace vantorix
