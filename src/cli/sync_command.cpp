// `sync <device>`: every attached device takes the effect of this one, as
// the lighting panel's "same mode" does, and follows its animation.
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "cli/cli_commands.h"
#include "cli/cli_output.h"
#include "cli/device_session.h"
#include "cli/interface_scan.h"
#include "cli/program_forward.h"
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

// Where `sync` reaches the devices: the tool's own manager, all on its one
// thread; or the program's, its list on the UI thread and each device on
// its own work queue.
class DeviceAccess {
public:
    virtual ~DeviceAccess() = default;
    // Runs `use` with the device list; nullopt when it could not run.
    virtual std::optional<int> onList(const std::function<int(DeviceManager&)>& use) = 0;
    // Runs `use` on `device`, where its writes belong; nullopt when the
    // device has gone.
    virtual std::optional<int> onDevice(CQuillonUSBDevice* device, const DeviceUse& use) = 0;
};

// What "same mode" does with every device: planned on the list, then each
// device written in turn. Lines are printed here, on the command's thread.
int follow(DeviceAccess& access, const DeviceIdentity& sourceId)
{
    std::optional<SameModePlan> plan;
    std::string sourceName;
    int effect = 0;
    const auto planned = access.onList([&](DeviceManager& manager) {
        CQuillonUSBDevice* source = nullptr;
        for (CQuillonUSBDevice* device : manager.devices()) {
            const DeviceIdentity& id = device->identity();
            if (device->channel().isOpen() && id.vendorId == sourceId.vendorId && id.productId == sourceId.productId)
                source = device;
        }
        if (!source)
            return kExitFailed;
        // A copy: in the program the device's own queue may be writing it.
        const LightSetting shown = source->lightSettingSnapshot();
        sourceName = nameOf(*source);
        effect = shown.selectItem;
        plan = PlanSameMode(source->objectKind(), shown, manager.devices());
        if (plan)
            manager.synchronisedLighting().follow(plan->effect, plan->kept);
        return kExitOk;
    });
    if (!planned || *planned != kExitOk) {
        std::fprintf(CliErr(), "vantorix-cli: sync: the device is not open\n");
        return kExitFailed;
    }
    if (!plan) {
        std::fprintf(CliErr(), "vantorix-cli: effect %d of %s has no counterpart on the other devices; nothing changed\n",
                     effect, sourceName.c_str());
        return kExitFailed;
    }
    int result = kExitOk;
    for (const SameModeTarget& target : plan->targets) {
        std::string name;
        const auto written = access.onDevice(target.device, [&target, &name](CQuillonUSBDevice& device) {
            name = nameOf(device);
            return runLightSteps(device, {kFollowSteps, target.setting, device.GetAudioLightSetting()},
                                 HeldScreenSize(device));
        });
        if (!written)
            continue; // gone meanwhile: nothing of it to tell
        const LightSetting& s = target.setting;
        std::fprintf(CliOut(), "%s: effect %d, brightness %d, speed %d, direction %d, colour %02X%02X%02X%s; follows %s%s\n",
                     name.c_str(), s.selectItem, s.light, s.speed, s.fx, s.red, s.green, s.blue,
                     s.multiColor ? " (multicolour)" : "", sourceName.c_str(),
                     *written == 1 ? "" : " (not written to the device)");
        if (*written != 1)
            result = kExitFailed;
    }
    // The flags are set: the animation looks for its followers again.
    access.onList([](DeviceManager& manager) {
        manager.synchronisedLighting().wake();
        return kExitOk;
    });
    return result;
}

// The tool's own manager: everything on its loop's thread.
class OwnDevices final : public DeviceAccess {
public:
    explicit OwnDevices(DeviceManager& manager) : m_manager(manager) {}
    std::optional<int> onList(const std::function<int(DeviceManager&)>& use) override { return use(m_manager); }
    std::optional<int> onDevice(CQuillonUSBDevice* device, const DeviceUse& use) override { return use(*device); }

private:
    DeviceManager& m_manager;
};

// The running program's devices, for a client.
class HostDevices final : public DeviceAccess {
public:
    explicit HostDevices(DeviceHost& host) : m_host(host) {}
    std::optional<int> onList(const std::function<int(DeviceManager&)>& use) override
    {
        return m_host.runOnDeviceList(use);
    }
    std::optional<int> onDevice(CQuillonUSBDevice* device, const DeviceUse& use) override
    {
        return m_host.runOnDeviceObject(device, use);
    }

private:
    DeviceHost& m_host;
};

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
        bool sourceOpen = false;
        for (const DeviceListItem& item : m_manager.items()) {
            if (!item.device->channel().isOpen())
                continue;
            if (!item.ready)
                return;
            const DeviceIdentity& id = item.device->identity();
            sourceOpen = sourceOpen || (id.vendorId == m_source.vendorId && id.productId == m_source.productId);
        }
        if (!sourceOpen)
            return;
        m_started = true;
        m_loop.post([this] {
            OwnDevices own(m_manager);
            m_result = follow(own, m_source);
            m_loop.quit();
        });
    }

    std::optional<int> result() const { return m_result; }

private:
    DeviceManager& m_manager;
    EventLoop& m_loop;
    DeviceIdentity m_source;
    bool m_started = false;
    std::optional<int> m_result;
};

} // namespace

int RunSync(const CliOptions& options, HidBackend* backend)
{
    DeviceHost* host = CurrentDeviceHost();
    if (!host && !options.simulatedProducts && ProgramHoldsTheRealDevices()) {
        std::fprintf(CliErr(), "vantorix-cli: sync: the program is running and owns the devices; use \"same mode\" "
                             "on its lighting page, or close it first\n");
        return kExitFailed;
    }
    const auto scan = ScanInterfaces(*backend);
    if (!scan) {
        std::fprintf(CliErr(), "vantorix-cli: cannot enumerate the HID interfaces\n");
        return kExitFailed;
    }
    std::string error;
    const ScannedInterface* target = FindCommandInterface(*scan, options.arguments.front(), &error);
    if (!target) {
        std::fprintf(CliErr(), "vantorix-cli: %s\n", error.c_str());
        return kExitFailed;
    }
    // The program has its devices open already.
    if (!host && target->access != HidOpenError::None) {
        std::fprintf(CliErr(), "vantorix-cli: %s\n", DescribeOpenError(target->path, target->access).c_str());
        return kExitFailed;
    }

    // The program's devices, each written on its own queue.
    if (host) {
        HostDevices devices(*host);
        return follow(devices, target->identity);
    }
    // Every device this time, not only the one named: they all follow it.
    EventLoop loop;
    DeviceManager manager(*backend, loop, loop,
                          DeviceManagerOptions{.userDataFolder = UserDataFolder(),
                                               .defaultDataFolder = DefaultDataFolder(),
                                               .attachReadDelay = std::chrono::milliseconds(0)});
    AllReadyWatcher watcher(manager, loop, target->identity);
    manager.setListObserver(&watcher);
    manager.Start();
    const TimerId bound = loop.startTimer(kReadyBound, TimerRepeat::Once, [&] { loop.quit(); });
    loop.run();
    loop.cancelTimer(bound);
    manager.setListObserver(nullptr);
    manager.Stop();

    if (!watcher.result()) {
        std::fprintf(CliErr(), "vantorix-cli: the devices did not become ready within %lld seconds\n",
                     static_cast<long long>(kReadyBound.count()));
        return kExitFailed;
    }
    return *watcher.result();
}

} // namespace vantorix::cli
