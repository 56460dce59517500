#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <json/value.h>

#include "audio_capture_protocol.h"
#include "lighting_tables.h"

namespace vantorix {

// The user's audio lighting styles: four named colour groups, one of them
// selected; its colour goes to the capture companion. Colour components are
// 0..9 as the style window sets them.
struct AudioStyleSet {
    static constexpr int kStyles = 4;
    static constexpr int kComponentMax = 9;

    std::uint8_t selected = 0; // "nAudioStyle", 0..3
    std::array<std::string, kStyles> names; // "nStyleName1".."nStyleName4"
    std::array<Rgb, kStyles> colours;       // "nStyleR0".."nStyleB3"

    bool operator==(const AudioStyleSet&) const = default;
};

// The name a group takes back when its name is cleared (group 0..3).
std::string defaultStyleName(int group);

// From the audio document's "AudioLightInfo"; a missing object (or key)
// gives empty names and zeros. Whole numbers are cut to a byte; fractions,
// numbers beyond 64 bits and other types read as 0.
AudioStyleSet ReadAudioStyleSet(const Json::Value& document);
// Writes every key of the set into the document's "AudioLightInfo".
void WriteAudioStyleSet(const AudioStyleSet& set, Json::Value& document);

// What goes to the companion: the selected group's red, green and blue, then
// zeros. A green of 0 is sent as 1, as the companion has always been given.
std::array<std::int32_t, audio_capture::kStyleColourSize> styleColourBlock(const AudioStyleSet& set);

} // namespace vantorix
