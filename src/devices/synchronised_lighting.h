#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "lighting/lighting_clock.h"
#include "lighting/sync_animation.h"
#include "platform/stop_event.h"
#include "platform/worker.h"
#include "profiles/light_records.h"

namespace vantorix {

class CQuillonUSBDevice;

// What "same mode" does: the effect every attached device shows, as its own
// setting, with the current device's other lighting values.
struct SameModeTarget {
    CQuillonUSBDevice* device = nullptr;
    LightSetting setting;
};
struct SameModePlan {
    SyncEffect effect{};
    LightSetting kept;                   // the current device's setting
    std::vector<SameModeTarget> targets; // keyboards, then mice, pads, headsets
};

// From `setting` shown on a device of `kind`; nothing when its effect has
// no counterpart on the other kinds. Devices whose link is closed keep their
// own setting.
std::optional<SameModePlan> PlanSameMode(DeviceKind kind, const LightSetting& setting,
                                         const std::vector<CQuillonUSBDevice*>& devices);

// The computer's animation of the devices that follow synchronised lighting
// (their channel's flag): one colour per step for every LED of every
// follower, which their frame timers send. The thread sleeps until the next
// step, and while nobody follows until it is told to follow again.
class SynchronisedLighting {
public:
    explicit SynchronisedLighting(LightingClock& clock) : m_clock(clock) {}
    ~SynchronisedLighting();
    SynchronisedLighting(const SynchronisedLighting&) = delete;
    SynchronisedLighting& operator=(const SynchronisedLighting&) = delete;

    void Start();
    // Returns once the thread has ended (bounded); it touches no device after.
    void Stop();
    bool running() const { return m_thread.running(); }

    // The devices it may drive: those whose flag is set are driven.
    void setDevices(std::vector<CQuillonUSBDevice*> devices);
    // Keeps the effect and parameters to animate and starts at once.
    void follow(SyncEffect effect, const LightSetting& from);
    // Looks for followers again: a device just set its flag.
    void wake() { m_wake.set(); }

    // Steps run so far, for tests and diagnostics.
    std::uint64_t steps() const;
    // How often the thread has come back from a sleep, for whatever reason:
    // while nobody follows this stays still.
    std::uint64_t wakeUps() const { return m_wakeUps.load(); }

private:
    void loop(const StopEvent& stop);
    std::vector<CQuillonUSBDevice*> followers() const;

    LightingClock& m_clock;
    mutable std::mutex m_mutex;
    SyncAnimation m_animation;
    std::vector<CQuillonUSBDevice*> m_devices;
    std::uint64_t m_steps = 0;
    std::atomic<std::uint64_t> m_wakeUps{0};
    StopEvent m_wake;
    Worker m_thread;
};

} // namespace vantorix
