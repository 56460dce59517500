/*
 * Holds a fade level per key position and a marquee buffer for the reactive effects. The trigger
 * methods set the fade level at the same index as each non-zero marquee byte to full, and FadeKey
 * lowers one position per call through its mode's table. The rotate methods shift the marquee so
 * that the next trigger lights other positions. Indices from outside are range-checked: a bad
 * position is ignored, or reads as 0.
 */
#include "reactive_keys.h"

#include <algorithm>
#include <span>

namespace vantorix {

namespace {

// A fade step applies while the level is at least `from`; rows run from the
// highest level down and the last one covers 1..16, so a level never drops
// below 0 and 0 stays 0.
struct FadeStep {
    std::uint8_t from;
    std::uint8_t step;
};

// Worked from full under mode 0: 255 falls by 40 to 215, 175, 135 and 95, then by 30 to 65 and 35,
// by 15 to 20, by 8 to 12, then by 1 each call down to 0.
constexpr std::array<FadeStep, 5> kFadeMode0{{{128, 40}, {64, 30}, {32, 15}, {17, 8}, {1, 1}}};
constexpr std::array<FadeStep, 9> kFadeMode29{
    {{144, 45}, {128, 40}, {112, 35}, {96, 30}, {80, 25}, {64, 20}, {32, 10}, {17, 5}, {1, 1}}};
constexpr std::array<FadeStep, 5> kFadeOther{{{128, 40}, {64, 30}, {32, 10}, {17, 8}, {1, 1}}};

constexpr int kFineFadeMode = 29;

std::span<const FadeStep> fadeStepsFor(int mode)
{
    if (mode == 0)
        return kFadeMode0;
    if (mode == kFineFadeMode)
        return kFadeMode29;
    return kFadeOther;
}

// The signed test rejects a negative index before the cast to size_t could turn it into a huge
// one.
template <std::size_t N>
bool within(int index)
{
    return index >= 0 && static_cast<std::size_t>(index) < N;
}

} // namespace

void ReactiveKeys::FadeKey(int position, int mode)
{
    if (!within<kPositions>(position))
        return;
    std::uint8_t& level = m_fadeLevels[static_cast<std::size_t>(position)];
    for (const FadeStep& row : fadeStepsFor(mode)) {
        // Only the first row the level reaches applies; a level of 0 matches no row and stays 0.
        if (level >= row.from) {
            level = static_cast<std::uint8_t>(level - row.step);
            return;
        }
    }
}

void ReactiveKeys::TriggerKeys()
{
    for (std::size_t i = 0; i < kTriggeredByDefault; ++i) {
        if (m_marquee[i] != 0)
            m_fadeLevels[i] = kFullLevel;
    }
}

void ReactiveKeys::TriggerKeysBelow(int ledCount)
{
    // A negative count triggers nothing, and a count above 23 stops at the buffer's end.
    const auto count = static_cast<std::size_t>(std::clamp(ledCount, 0, static_cast<int>(kMarqueeSize)));
    for (std::size_t i = 0; i < count; ++i) {
        if (m_marquee[i] != 0)
            m_fadeLevels[i] = kFullLevel;
    }
}

void ReactiveKeys::RotateMarquee(std::uint8_t direction)
{
    rotateMarqueePrefix(kMarqueeSize, direction);
}

void ReactiveKeys::rotateMarqueePrefix(std::size_t length, std::uint8_t direction)
{
    const auto end = m_marquee.begin() + static_cast<std::ptrdiff_t>(std::min(length, kMarqueeSize));
    // An empty prefix returns here, since end - 1 below would point before the buffer.
    if (end == m_marquee.begin())
        return;
    // Right turns [a, b, c] into [c, a, b]; left turns it into [b, c, a].
    if (direction != 0)
        std::rotate(m_marquee.begin(), end - 1, end);
    else
        std::rotate(m_marquee.begin(), m_marquee.begin() + 1, end);
}

void ReactiveKeys::ResetReactive()
{
    m_fadeLevels.fill(0);
    m_marquee.fill(0);
}

std::uint8_t ReactiveKeys::fadeLevel(int position) const
{
    return within<kPositions>(position) ? m_fadeLevels[static_cast<std::size_t>(position)] : 0;
}

void ReactiveKeys::setFadeLevel(int position, std::uint8_t level)
{
    if (within<kPositions>(position))
        m_fadeLevels[static_cast<std::size_t>(position)] = level;
}

std::uint8_t ReactiveKeys::marquee(int index) const
{
    return within<kMarqueeSize>(index) ? m_marquee[static_cast<std::size_t>(index)] : 0;
}

void ReactiveKeys::setMarquee(int index, std::uint8_t value)
{
    if (within<kMarqueeSize>(index))
        m_marquee[static_cast<std::size_t>(index)] = value;
}

} // namespace vantorix
