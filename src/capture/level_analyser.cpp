/*
 * Turns one frame of samples into levels: analyseFrame windows the samples with a Hann curve, runs
 * them through transform (an FFT), and maps each low bin's magnitude through levelOf onto
 * 0..kFullScale. A bin whose frequency bandOf places in a band also raises that band, so each band
 * ends up holding its loudest bin.
 */
#include "level_analyser.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace vantorix::audio_capture {
namespace {

// The radix-2 passes double the block length from 2 up to n, so any other length would leave part
// of the data untransformed.
static_assert((kFrameSamples & (kFrameSamples - 1)) == 0, "the FFT takes a power of two");
// Only bins below half the frame are read, and those are the ones that stand for distinct
// frequencies.
static_assert(kSpectrumSize <= kFrameSamples / 2, "the spectrum stops below half the sample rate");

using Complex = std::complex<double>;

// In-place iterative radix-2 FFT.
void transform(std::vector<Complex>& data)
{
    // First pass: bit-reversal reordering, with j kept as the bit-reversed i by carrying from the
    // top bit down; swapping only when i < j moves each pair once.
    const std::size_t n = data.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(data[i], data[j]);
    }
    // Butterfly passes: blocks of 2, 4, ..., n, each combining two half-blocks with the twiddle w,
    // which steps around the unit circle; the negative angle makes this the forward transform.
    for (std::size_t length = 2; length <= n; length <<= 1) {
        const double angle = -2.0 * std::numbers::pi / static_cast<double>(length);
        const Complex unit(std::cos(angle), std::sin(angle));
        for (std::size_t start = 0; start < n; start += length) {
            Complex w(1.0, 0.0);
            for (std::size_t k = 0; k < length / 2; ++k) {
                const Complex even = data[start + k];
                const Complex odd = data[start + k + length / 2] * w;
                data[start + k] = even + odd;
                data[start + k + length / 2] = even - odd;
                w *= unit;
            }
        }
    }
}

// Maps a bin magnitude to a level on a linear dB scale: relative 1 (0 dB) gives kFullScale,
// -kFloorDb/2 dB gives kFullScale/2, and -kFloorDb dB or lower clamps to 0.
int levelOf(double magnitude)
{
    // A full-scale sine under a Hann window peaks at N / 4.
    const double relative = magnitude * 4.0 / kFrameSamples;
    // Zero magnitude would make log10 return minus infinity, so it goes straight to 0.
    if (relative <= 0.0)
        return 0;
    const double db = 20.0 * std::log10(relative);
    const double scaled = (db + kFloorDb) / kFloorDb * kFullScale;
    return static_cast<int>(std::clamp(scaled, 0.0, static_cast<double>(kFullScale)));
}

} // namespace

LevelFrame analyseFrame(std::span<const float> samples)
{
    // Value-initialised to zero, so any tail that is not filled stays silent padding.
    std::vector<Complex> data(kFrameSamples);
    const std::size_t used = std::min<std::size_t>(samples.size(), kFrameSamples);
    for (std::size_t i = 0; i < used; ++i) {
        // Symmetric Hann window, dividing by N - 1, so both the first and last sample get weight
        // 0.
        const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / (kFrameSamples - 1));
        data[i] = samples[i] * hann;
    }
    transform(data);
    LevelFrame frame;
    for (int bin = 0; bin < kSpectrumSize; ++bin) {
        frame.spectrum[bin] = levelOf(std::abs(data[bin]));
        if (const std::optional<int> band = bandOf(bin * kBinHz))
            frame.bands[*band] = std::max(frame.bands[*band], frame.spectrum[bin]);
    }
    return frame;
}

} // namespace vantorix::audio_capture
