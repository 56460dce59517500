#pragma once

#include <cstdint>
#include <span>

#include "led_state.h"
#include "profiles/light_records.h"

namespace vantorix {

// The audio effects of the lighting panel, drawn by the program from the
// band levels the capture companion sends (0..kFullScale each, bass first).
// One call draws one frame into the LEDs; the device's frame timer sends it.
// The effect index is the AudioLightSetting's audio effect:
//   0 music:   LED i shows band i * bands / count, background to foreground
//              by that band's level (multi-colour: each band its own hue);
//   1 flow:    the loudness enters at the first LED and runs along;
//   2 pulse:   every LED from background to foreground with the bass;
//   3 rainbow: a colour wheel across the LEDs that turns and lights with
//              the loudness (its own colours; the colour half is unused).
// Any other effect index draws as music.
class AudioLightRenderer {
public:
    enum Effect : int { Music = 0, Flow = 1, Pulse = 2, Rainbow = 3 };

    void render(const AudioLightSetting& setting, std::span<const int> levels, std::uint8_t brightness,
                LedState& leds);

private:
    std::uint8_t m_turn = 0; // rainbow: wheel position of the first LED
};

} // namespace vantorix
