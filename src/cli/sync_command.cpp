// `sync <device>`: every attached device takes the effect of this one, as
// the lighting panel's "same mode" does, and follows its animation.
#include <chrono>
#include <cstdio>
#include <string>

#include "cli/cli_commands.h"
#include "cli/dbus_call.h"
#include "cli/interface_scan.h"
#include "cli/reported_settings.h"
#include "devices/device_light_binding.h"
#include "devices/device_manager.h"
#include "devices/synchronised_lighting.h"
#include "platform/event_loop.h"
#include "platform/folders.h"

namespace vantorix::cli {

namespace {

// As for one device: the ready operation of every device has run by then.
constexpr std::chrono::seconds kReadyBound{15};

// The steps "same mode" runs on each device it moves.
const std::vector<LightStep> kFollowSteps = {LightStep::Follow, LightStep::SetLightSetting, LightStep::SaveProfile,
                                             LightStep::ApplyProfile, LightStep::WriteSettings};

std::string nameOf(const CQuillonUSBDevice& device)
{
    const DeviceIdentity& id = device.identity();
    const std::string_view name = ProductNameOf(id.vendorId, id.productId, id.interfaceNumber);
    return name.empty() ? "device" : std::string(name);
}

// Runs `sync` once every attached device is ready: the device named and
// every other one whose link is open.
class AllReadyWatcher final : public DeviceListObserver {
public:
    AllReadyWatcher(DeviceManager& manager, EventLoop& loop, DeviceIdentity source)
        : m_manager(manager), m_loop(loop), m_source(std::move(source))
    {
    }

    void ledFrameShown(int) override
    {
        if (m_started)
            return;
        CQuillonUSBDevice* source = nullptr;
        for (const DeviceListItem& item : m_manager.items()) {
            if (!item.device->channel().isOpen())
                continue;
            if (!item.ready)
                return;
            const DeviceIdentity& id = item.device->identity();
            if (id.vendorId == m_source.vendorId && id.productId == m_source.productId)
                source = item.device;
        }
        if (!source)
            return;
        m_started = true;
        m_loop.post([this, source] {
            m_result = follow(*source);
            m_loop.quit();
        });
    }

    std::optional<int> result() const { return m_result; }

private:
    int follow(CQuillonUSBDevice& source)
    {
        const std::optional<SameModePlan> plan =
            PlanSameMode(source.objectKind(), source.lightSetting(), m_manager.devices());
        if (!plan) {
            std::fprintf(stderr,
                         "vantorix-cli: effect %d of %s has no counterpart on the other devices; nothing changed\n",
                         source.lightSetting().selectItem, nameOf(source).c_str());
            return kExitFailed;
        }
        SynchronisedLighting& sync = m_manager.synchronisedLighting();
        sync.follow(plan->effect, plan->kept);
        int result = kExitOk;
        for (const SameModeTarget& target : plan->targets) {
            CQuillonUSBDevice& device = *target.device;
            const int written = runLightSteps(
                device, {kFollowSteps, target.setting, device.GetAudioLightSetting()}, HeldScreenSize(device));
            const LightSetting& s = target.setting;
            std::printf("%s: effect %d, brightness %d, speed %d, direction %d, colour %02X%02X%02X%s; follows %s%s\n",
                        nameOf(device).c_str(), s.selectItem, s.light, s.speed, s.fx, s.red, s.green, s.blue,
                        s.multiColor ? " (multicolour)" : "", nameOf(source).c_str(),
                        written == 1 ? "" : " (not written to the device)");
            if (written != 1)
                result = kExitFailed;
        }
        sync.wake();
        return result;
    }

    DeviceManager& m_manager;
    EventLoop& m_loop;
    DeviceIdentity m_source;
    bool m_started = false;
    std::optional<int> m_result;
};

} // namespace

int RunSync(const CliOptions& options, HidBackend* backend)
{
    if (!options.simulatedProducts && ProgramIsRunning()) {
        std::fprintf(stderr, "vantorix-cli: sync: the program is running and owns the devices; use \"same mode\" "
                             "on its lighting page, or close it first\n");
        return kExitFailed;
    }
    const auto scan = ScanInterfaces(*backend);
    if (!scan) {
        std::fprintf(stderr, "vantorix-cli: cannot enumerate the HID interfaces\n");
        return kExitFailed;
    }
    std::string error;
    const ScannedInterface* target = FindCommandInterface(*scan, options.arguments.front(), &error);
    if (!target) {
        std::fprintf(stderr, "vantorix-cli: %s\n", error.c_str());
        return kExitFailed;
    }
    if (target->access != HidOpenError::None) {
        std::fprintf(stderr, "vantorix-cli: %s\n", DescribeOpenError(target->path, target->access).c_str());
        return kExitFailed;
    }

    // Every device this time, not only the one named: they all follow it.
    EventLoop loop;
    DeviceManager manager(*backend, loop, loop,
                          DeviceManagerOptions{.userDataFolder = UserDataFolder(),
                                               .defaultDataFolder = DefaultDataFolder()});
    AllReadyWatcher watcher(manager, loop, target->identity);
    manager.setListObserver(&watcher);
    manager.Start();
    const TimerId bound = loop.startTimer(kReadyBound, TimerRepeat::Once, [&] { loop.quit(); });
    loop.run();
    loop.cancelTimer(bound);
    manager.setListObserver(nullptr);
    manager.Stop();

    if (!watcher.result()) {
        std::fprintf(stderr, "vantorix-cli: the devices did not become ready within %lld seconds\n",
                     static_cast<long long>(kReadyBound.count()));
        return kExitFailed;
    }
    return *watcher.result();
}

} // namespace vantorix::cli
