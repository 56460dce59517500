#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vantorix {

// The state behind the reactive and marquee effects: a fade level per key
// position that a trigger sets to 255 and FadeKey lowers step by step, and a
// marquee buffer whose non-zero bytes say which positions to trigger next.
// Owned by one device and changed by its lighting thread; the device's
// lighting lock guards it against the UI thread.
class ReactiveKeys {
public:
    static constexpr std::size_t kPositions = 170;
    static constexpr std::size_t kMarqueeSize = 23;
    static constexpr std::size_t kTriggeredByDefault = 9; // marquee bytes the base trigger reads
    static constexpr std::uint8_t kFullLevel = 255;

    // One fade step of a position; the step depends on the level and on the
    // lighting mode (0, 29 or any other). Positions outside the table are ignored.
    void FadeKey(int position, int mode);

    // Sets the fade level to full for each of the first nine marquee bytes
    // that is non-zero.
    void TriggerKeys();
    // The pad's and headset's trigger: every marquee byte below the LED count.
    void TriggerKeysBelow(int ledCount);

    // Rotates the whole marquee by one: right (last to first) when direction
    // is non-zero, else left.
    void RotateMarquee(std::uint8_t direction);
    // The same on the first `length` bytes only (clamped to the buffer).
    void rotateMarqueePrefix(std::size_t length, std::uint8_t direction);

    // Clears every fade level and marquee byte.
    void ResetReactive();

    std::uint8_t fadeLevel(int position) const;
    void setFadeLevel(int position, std::uint8_t level);
    std::uint8_t marquee(int index) const;
    void setMarquee(int index, std::uint8_t value);

private:
    std::array<std::uint8_t, kPositions> m_fadeLevels{};
    std::array<std::uint8_t, kMarqueeSize> m_marquee{};
};

} // namespace vantorix
