/*
 * Draws one frame of audio lighting into the LED state from the band levels, with the pattern
 * chosen by the setting's audio mode. Levels under a quarter of full scale count as silence. The
 * part above is stretched to a 0..255 strength that blends the background toward the foreground.
 * Only the rainbow mode keeps state between frames: its wheel position.
 */
#include "audio_light_renderer.h"

#include <algorithm>

#include "audio_capture_protocol.h"
#include "lighting_tables.h"

namespace vantorix {
namespace {

using audio_capture::kFullScale;

// Levels below this show as silence, so the noise floor does not flicker.
constexpr int kQuiet = kFullScale / 4;

// 0..255 from a level: the part above the quiet floor, stretched.
int strengthOf(int level)
{
    // With kFullScale at 8192, kQuiet is 2048. A level of 5120 gives above = 3072 and strength
    // 3072 * 255 / 6144 = 127, and any level at or below 2048 gives 0.
    const int above = std::clamp(level, kQuiet, kFullScale) - kQuiet;
    return above * 255 / (kFullScale - kQuiet);
}

std::uint8_t mix(std::uint8_t from, std::uint8_t to, int strength)
{
    // The sum is worked in int, so a falling channel gives a negative step and the result still
    // lands between the two values.
    return static_cast<std::uint8_t>(from + (to - from) * strength / 255);
}

Rgb blend(Rgb from, Rgb to, int strength)
{
    return {mix(from.red, to.red, strength), mix(from.green, to.green, strength), mix(from.blue, to.blue, strength)};
}

Rgb wheelAt(int position)
{
    return kColourWheel[static_cast<std::size_t>(position) % kWheelSize];
}

int levelAt(std::span<const int> levels, int band)
{
    return band >= 0 && band < static_cast<int>(levels.size()) ? levels[band] : 0;
}

int loudest(std::span<const int> levels)
{
    return levels.empty() ? 0 : *std::max_element(levels.begin(), levels.end());
}

} // namespace

void AudioLightRenderer::render(const AudioLightSetting& setting, std::span<const int> levels,
                                std::uint8_t brightness, LedState& leds)
{
    const int count = leds.count();
    if (count == 0)
        return;
    const Rgb background{setting.bkRed, setting.bkGreen, setting.bkBlue};
    const Rgb foreground{setting.fgRed, setting.fgGreen, setting.fgBlue};
    // Counts at least one band, so the divisions below never divide by zero when no levels arrive.
    const int bands = std::max<int>(static_cast<int>(levels.size()), 1);
    const auto foregroundOf = [&](int band) {
        return setting.fgMultiColor ? wheelAt(band * static_cast<int>(kWheelSize) / bands) : foreground;
    };
    switch (setting.audioMode) {
    case Flow: {
        // Each frame moves the trail one LED on; the first LED takes the
        // loudness now.
        for (int i = count - 1; i > 0; --i)
            leds.SetLedColour(i, leds.GetLedColour(i - 1));
        leds.setLed(0, ledColour(blend(background, foregroundOf(0), strengthOf(loudest(levels))), brightness));
        return;
    }
    case Pulse: {
        const int bass = std::max(levelAt(levels, 0), levelAt(levels, 1));
        leds.fill(ledColour(blend(background, foregroundOf(0), strengthOf(bass)), brightness));
        return;
    }
    case Rainbow: {
        const int strength = strengthOf(loudest(levels));
        // The wheel turns one to four positions per frame: strength / 64 adds 0..3 as the sound
        // gets louder.
        m_turn = static_cast<std::uint8_t>((m_turn + 1 + strength / 64) % kWheelSize);
        for (int i = 0; i < count; ++i)
            leds.setLed(i, ledColour(blend({}, wheelAt(m_turn + i * static_cast<int>(kWheelSize) / count), strength),
                                     brightness));
        return;
    }
    default:
        for (int i = 0; i < count; ++i) {
            // For example, 6 bands over 12 LEDs puts band 0 on LEDs 0 and 1 and band 5 on LEDs 10
            // and 11.
            const int band = i * bands / count;
            leds.setLed(i, ledColour(blend(background, foregroundOf(band), strengthOf(levelAt(levels, band))),
                                     brightness));
        }
        return;
    }
}

} // namespace vantorix
