/*
 * Checks analyseFrame against synthetic sine frames. A tone's peak must fall within one bin of hz
 * / kBinHz and in the expected band, silence must read zero everywhere, and halving the amplitude
 * must lower the peak by about 6.02 dB on the kFullScale/kFloorDb scale.
 */
#include "capture/level_analyser.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

namespace vantorix::audio_capture {
namespace {

// Builds exactly one frame of kFrameSamples samples of a sine at hz, with phase zero at sample 0,
// sampled at kSampleRate.
std::vector<float> tone(double hz, double amplitude)
{
    std::vector<float> samples(kFrameSamples);
    for (int i = 0; i < kFrameSamples; ++i)
        samples[i] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hz * i / kSampleRate));
    return samples;
}

// Index of the first maximum; on ties the lower bin wins.
int loudestBin(const LevelFrame& frame)
{
    return static_cast<int>(std::max_element(frame.spectrum.begin(), frame.spectrum.end()) - frame.spectrum.begin());
}

int loudestBand(const LevelFrame& frame)
{
    return static_cast<int>(std::max_element(frame.bands.begin(), frame.bands.end()) - frame.bands.begin());
}

TEST(LevelAnalyser, ToneLandsInItsBinAndBand)
{
    struct Row {
        double hz;
        int band;
    };
    // Each row pairs a frequency with the band index its energy must peak in.
    const Row rows[] = {{80, 0}, {250, 1}, {1000, 2}, {3000, 3}, {6000, 4}, {15000, 5}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.hz);
        const LevelFrame frame = analyseFrame(tone(row.hz, 0.5));
        EXPECT_NEAR(loudestBin(frame), row.hz / kBinHz, 1.0);
        EXPECT_EQ(loudestBand(frame), row.band);
    }
}

TEST(LevelAnalyser, ScaleRunsFromSilenceToFullScale)
{
    const LevelFrame silence = analyseFrame(std::vector<float>(kFrameSamples));
    EXPECT_EQ(*std::max_element(silence.spectrum.begin(), silence.spectrum.end()), 0);
    // A full-scale sine centred on a bin reads close to the top of the scale;
    // half the amplitude is 6 dB (546 steps) lower.
    const double centred = 40 * kBinHz;
    // centred is exactly 40 bin widths, so the peak sits on bin 40 rather than between two bins.
    const int full = analyseFrame(tone(centred, 1.0)).spectrum[40];
    const int half = analyseFrame(tone(centred, 0.5)).spectrum[40];
    EXPECT_NEAR(full, kFullScale, 60);
    EXPECT_NEAR(full - half, 6.02 / kFloorDb * kFullScale, 20);
}

TEST(LevelAnalyser, ShortInputIsPaddedWithSilence)
{
    std::vector<float> samples = tone(1000, 0.5);
    // Keeps only the first half of the tone; the peak must still land in band 2.
    samples.resize(kFrameSamples / 2);
    EXPECT_EQ(loudestBand(analyseFrame(samples)), 2);
}

} // namespace
} // namespace vantorix::audio_capture
