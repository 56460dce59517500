#pragma once

#include <array>
#include <span>

#include "lighting/audio_capture_protocol.h"

namespace vantorix::audio_capture {

// One frame of level data.
struct LevelFrame {
    std::array<int, kSpectrumSize> spectrum{}; // level of bin i (kBinHz * i)
    std::array<int, kLevelCount> bands{};      // loudest bin within each band
};

// The spectrum of one frame of kFrameSamples mono samples (-1..1) at
// kSampleRate: Hann window, FFT, magnitude in dB below full scale mapped
// onto 0..kFullScale (-kFloorDb dB and below is 0, a full-scale sine 8192).
// Fewer samples than a frame are padded with silence, more are cut.
LevelFrame analyseFrame(std::span<const float> samples);

} // namespace vantorix::audio_capture
