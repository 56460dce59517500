#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "lighting_tables.h"

namespace vantorix {

// One LED: three colour bytes and the brightness they are shown at.
struct LedColour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t brightness = 0;

    constexpr bool operator==(const LedColour&) const = default;
};

constexpr LedColour ledColour(Rgb colour, std::uint8_t brightness)
{
    return {colour.red, colour.green, colour.blue, brightness};
}

// The LED word that the synchronised lighting and the page exchange:
// red | green << 8 | blue << 16 | brightness << 24.
constexpr std::uint32_t packLedColour(LedColour led)
{
    return std::uint32_t{led.red} | std::uint32_t{led.green} << 8 | std::uint32_t{led.blue} << 16
        | std::uint32_t{led.brightness} << 24;
}

constexpr LedColour unpackLedColour(std::uint32_t word)
{
    return {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
            static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 24)};
}

// The per-LED colour list of a device. The lighting thread, the synchronised
// lighting thread and the UI thread all read and write it, so each LED is one
// atomic word: a reader always sees a whole colour, never half of two. Room is
// fixed at the largest LED count a frame can carry, so changing the count never
// moves storage under a reader.
class LedState {
public:
    static constexpr int kCapacity = 170; // 170 x 3 bytes fill the 512-byte frame

    explicit LedState(int count = 0);
    LedState(const LedState&) = delete;
    LedState& operator=(const LedState&) = delete;

    int count() const { return m_count.load(std::memory_order_relaxed); }
    // Sets the LED count (clamped to 0..kCapacity) and turns every LED off.
    void setCount(int count);

    // Index outside 0..count-1: SetLedColour ignores it, GetLedColour gives 0.
    void SetLedColour(int index, std::uint32_t word);
    std::uint32_t GetLedColour(int index) const;

    void setLed(int index, LedColour led) { SetLedColour(index, packLedColour(led)); }
    LedColour led(int index) const { return unpackLedColour(GetLedColour(index)); }

    // Every LED of the count.
    void fill(LedColour led);
    void clear();

    // A reader that sleeps while the LEDs stay as they are (the device list's
    // frame timer) arms the watch and then reads the LEDs once more; the next
    // write that changes a colour calls the listener once, on the writing
    // thread. Set the listener before the state is shared; it must be quick
    // (post the news, do not handle it).
    void setChangeListener(std::function<void()> listener);
    void watchForChange();
    // Calls a watching listener for a change that is not an LED's colour (a
    // new lighting mode decides whether the frame goes out at all).
    void noteChange();

private:
    bool contains(int index) const { return index >= 0 && index < count(); }
    // After a write that changed a colour: tells the watcher, if one waits.
    void wrote();

    std::atomic<int> m_count{0};
    std::array<std::atomic<std::uint32_t>, kCapacity> m_words{};
    std::function<void()> m_changeListener;
    std::atomic<bool> m_watching{false};
};

} // namespace vantorix
