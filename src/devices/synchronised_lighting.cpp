/*
 * Plans how same mode spreads one effect across the attached devices. It also runs a thread that
 * steps a shared animation and hands each step's colour to every device following synchronised
 * lighting. The device list, animation and step count are shared between callers and the thread
 * under one mutex. The wake event lets follow, wake and Stop cut a sleep short. Stop requests the
 * stop before setting the wake, so a loop woken from sleep finds the stop already set and ends.
 */
#include "synchronised_lighting.h"

#include <algorithm>

#include "devices/quillon_usb_device.h"
#include "platform/debug_line.h"

namespace vantorix {
namespace {

// The order in which the kinds take the effect.
constexpr DeviceKind kKindOrder[] = {DeviceKind::Keyboard, DeviceKind::Mouse, DeviceKind::MousePad,
                                     DeviceKind::Headset};

// While nobody follows, the thread sleeps until told to follow; this only
// bounds a sleep that nothing ends.
constexpr std::chrono::hours kNobodyFollows{1};

} // namespace

std::optional<SameModePlan> PlanSameMode(DeviceKind kind, const LightSetting& setting,
                                         const std::vector<CQuillonUSBDevice*>& devices)
{
    // When the setting's item has no sync counterpart, the plan ends here and no device is
    // changed.
    const std::optional<SyncEffect> effect = SyncEffectOf(kind, setting.selectItem);
    if (!effect)
        return std::nullopt;
    SameModePlan plan{*effect, setting, {}};
    for (DeviceKind kind : kKindOrder) {
        LightSetting forKind = setting;
        // The effect is translated to the index this kind uses for it, and the other fields stay
        // as the current device set them.
        forKind.selectItem = static_cast<std::uint8_t>(EffectIndexOf(kind, *effect));
        for (CQuillonUSBDevice* device : devices)
            if (device->objectKind() == kind && device->channel().isOpen())
                plan.targets.push_back({device, forKind});
    }
    return plan;
}

SynchronisedLighting::~SynchronisedLighting()
{
    Stop();
}

void SynchronisedLighting::Start()
{
    // Clears any wake left over from earlier, so the thread's first sleep is not cut short at
    // once.
    m_wake.reset();
    m_thread.start([this](const StopEvent& stop) { loop(stop); }, "sync-lighting");
}

void SynchronisedLighting::Stop()
{
    m_thread.requestStop();
    m_wake.set();
    m_thread.stop();
}

void SynchronisedLighting::setDevices(std::vector<CQuillonUSBDevice*> devices)
{
    std::lock_guard lock(m_mutex);
    m_devices = std::move(devices);
}

void SynchronisedLighting::follow(SyncEffect effect, const LightSetting& from)
{
    {
        std::lock_guard lock(m_mutex);
        m_animation.keep(effect, from);
    }
    m_wake.set();
}

std::uint64_t SynchronisedLighting::steps() const
{
    std::lock_guard lock(m_mutex);
    return m_steps;
}

std::vector<CQuillonUSBDevice*> SynchronisedLighting::followers() const
{
    std::lock_guard lock(m_mutex);
    std::vector<CQuillonUSBDevice*> following;
    // Rechecked on every pass of the loop, so a device that sets its flag or closes its link joins
    // or leaves at the next step.
    for (CQuillonUSBDevice* device : m_devices)
        if (device->channel().isOpen() && device->channel().synchronisedLighting())
            following.push_back(device);
    return following;
}

void SynchronisedLighting::loop(const StopEvent& stop)
{
    auto next = m_clock.now();
    while (!stop.isSet()) {
        const std::vector<CQuillonUSBDevice*> following = followers();
        if (following.empty()) {
            // With nobody following, the thread sleeps until follow, wake or Stop sets the event;
            // the hour only bounds the sleep. The schedule then restarts from the time of waking.
            m_clock.sleepUntil(m_wake, m_clock.now() + kNobodyFollows);
            m_wake.reset();
            ++m_wakeUps;
            next = m_clock.now();
            continue;
        }
        const auto now = m_clock.now();
        SyncColour colour;
        std::chrono::milliseconds period;
        {
            std::lock_guard lock(m_mutex);
            // The animation steps under the lock because follow may replace it at the same time.
            // The devices are driven outside the lock.
            colour = m_animation.step(now);
            period = m_animation.stepPeriod();
            ++m_steps;
        }
        for (CQuillonUSBDevice* device : following)
            device->ShowSynchronisedColour(colour.word());
        // Steps keep their pace; after a stall the next comes one period on
        // instead of a burst that catches up.
        next += period;
        // For example, with a period of 50 ms, a next of 100 and a stall that ends at now 180,
        // next becomes 150. That is not after 180, so it is reset to 230.
        if (next <= now)
            next = now + period;
        m_clock.sleepUntil(m_wake, next);
        m_wake.reset();
        ++m_wakeUps;
    }
    debugLine("同步灯光线程设定退出");
}

} // namespace vantorix
