#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

#include "devicelink/device_catalogue.h"
#include "profiles/light_records.h"

namespace vantorix {

// The effects every kind can show in step with the others.
enum class SyncEffect : std::uint8_t { Breathing = 0, Static = 1, Blink = 2, Spectrum = 3, Off = 4 };
constexpr int kSyncEffectCount = 5;

// The sync effect that effect `effectIndex` of a device of `kind` shows;
// none for an effect that has no counterpart on the other kinds.
std::optional<SyncEffect> SyncEffectOf(DeviceKind kind, int effectIndex);
// The effect index that shows `effect` on a device of `kind`; -1 for a
// kind that takes no part.
int EffectIndexOf(DeviceKind kind, SyncEffect effect);

// One step's light for every LED of every following device.
struct SyncColour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t brightness = 0;

    // The LED word SetLedColour takes.
    std::uint32_t word() const
    {
        return red | (green << 8) | (blue << 16) | (static_cast<std::uint32_t>(brightness) << 24);
    }
    bool operator==(const SyncColour&) const = default;
};

// The computer's own animation of the synchronised devices: the kept
// effect and parameters, and the positions that move one step at a time.
// Keeps its positions when a new effect is kept, as the devices show the
// effect continuing.
class SyncAnimation {
public:
    // The effect and the parameters of the device synchronised from.
    void keep(SyncEffect effect, const LightSetting& from);

    SyncEffect effect() const { return m_effect; }
    // Counted ticks between two steps at the kept speed.
    int stepTicks() const;
    // The time between two steps: each counted tick is one lighting pass.
    std::chrono::milliseconds stepPeriod() const;

    // One step at time `now` (blink toggles by time, not by steps).
    SyncColour step(std::chrono::milliseconds now);

    std::uint8_t wheelPosition() const { return m_wheel; }
    std::uint8_t breathingPosition() const { return m_breathing; }
    std::uint8_t colourWheelPosition() const { return m_secondWheel; }

private:
    SyncColour kept(std::uint8_t brightness) const { return {m_red, m_green, m_blue, brightness}; }
    std::uint8_t levelBrightness() const;

    SyncEffect m_effect = SyncEffect::Breathing;
    std::uint8_t m_level = 0;
    std::uint8_t m_speed = 0;
    std::uint8_t m_direction = 0;
    bool m_multiColour = false;
    std::uint8_t m_red = 0;
    std::uint8_t m_green = 0;
    std::uint8_t m_blue = 0;

    std::uint8_t m_wheel = 0;
    std::uint8_t m_breathing = 0;
    std::uint8_t m_secondWheel = 0;
    std::uint8_t m_blinkWheel = 0;
    bool m_blinkOn = false;
    std::chrono::milliseconds m_lastToggle{0};
};

} // namespace vantorix
