#include "cli/device_session.h"

#include <chrono>
#include <cstdio>

#include "cli/cli_commands.h"
#include "cli/cli_output.h"
#include "cli/interface_scan.h"
#include "cli/program_forward.h"
#include "devicelink/interface_match.h"
#include "devices/device_manager.h"
#include "platform/event_loop.h"

namespace vantorix::cli {

namespace {

// The device-ready operation runs half a second after the attach and may
// wait for several replies; a device that is not ready by then is not
// answering.
constexpr std::chrono::seconds kReadyBound{15};

// The cable identity the device object of `target` is known by: a receiver
// stands for the device linked to it.
DeviceIdentity ownerOf(const ScannedInterface& target)
{
    const InterfaceMatchRow* row = target.row;
    if (IsReceiverKind(row->kind) && row->linked)
        if (const InterfaceMatchRow* linked = DeviceCatalogue::matchRow(row->linkedRow))
            row = linked;
    return DeviceIdentity::fromRow(*row);
}

// The machine's interfaces as the device manager sees them here: only those
// of the product the command names, so that no other device is attached,
// read or written by a command about one device.
class OneProductBackend final : public HidBackend {
public:
    OneProductBackend(HidBackend& backend, const DeviceIdentity& product) : m_backend(backend), m_product(product) {}

    std::optional<std::vector<std::string>> enumerate() override
    {
        auto paths = m_backend.enumerate();
        if (paths)
            std::erase_if(*paths, [this](const std::string& path) {
                const DeviceIdentity id = IdentityFromPath(path);
                return id.vendorId != m_product.vendorId || id.productId != m_product.productId;
            });
        return paths;
    }

    std::unique_ptr<HidConnection> open(const std::string& path, HidAccess access, HidSharing sharing,
                                        HidOpenError* error) override
    {
        return m_backend.open(path, access, sharing, error);
    }

private:
    HidBackend& m_backend;
    DeviceIdentity m_product;
};

// Waits for the first live frame the manager pushes for the device, which it
// does only after the device-ready operation; then runs the command's use.
class ReadyWatcher final : public DeviceListObserver {
public:
    ReadyWatcher(DeviceManager& manager, EventLoop& loop, DeviceIdentity owner, const DeviceUse& use)
        : m_manager(manager), m_loop(loop), m_owner(std::move(owner)), m_use(use)
    {
    }

    void ledFrameShown(int item) override
    {
        if (m_started || item < 0 || static_cast<std::size_t>(item) >= m_manager.items().size())
            return;
        CQuillonUSBDevice& device = *m_manager.items()[item].device;
        const DeviceIdentity& id = device.identity();
        if (id.vendorId != m_owner.vendorId || id.productId != m_owner.productId
            || id.interfaceNumber != m_owner.interfaceNumber || !device.channel().isOpen())
            return;
        m_started = true;
        // Not from inside the manager's timer: the use may take a while and
        // write the device.
        m_loop.post([this, &device] {
            m_result = m_use(device);
            m_loop.quit();
        });
    }

    // Set once the use has run (and only then).
    std::optional<int> result() const { return m_result; }

private:
    DeviceManager& m_manager;
    EventLoop& m_loop;
    DeviceIdentity m_owner;
    const DeviceUse& m_use;
    bool m_started = false;
    std::optional<int> m_result;
};

} // namespace

int RunWithDevice(HidBackend& backend, const std::string& wanted, const DeviceUse& use, const SessionFolders& folders)
{
    const auto scan = ScanInterfaces(backend);
    if (!scan) {
        std::fprintf(CliErr(), "vantorix-cli: cannot enumerate the HID interfaces\n");
        return kExitFailed;
    }
    std::string error;
    const ScannedInterface* target = FindCommandInterface(*scan, wanted, &error);
    if (!target) {
        std::fprintf(CliErr(), "vantorix-cli: %s\n", error.c_str());
        return kExitFailed;
    }
    if (target->access != HidOpenError::None) {
        std::fprintf(CliErr(), "vantorix-cli: %s\n", DescribeOpenError(target->path, target->access).c_str());
        return kExitFailed;
    }

    OneProductBackend product(backend, target->identity);
    EventLoop loop;
    DeviceManager manager(product, loop, loop,
                          DeviceManagerOptions{.userDataFolder = folders.userData,
                                               .defaultDataFolder = folders.defaultData});
    ReadyWatcher watcher(manager, loop, ownerOf(*target), use);
    manager.setListObserver(&watcher);
    manager.Start();
    const TimerId bound = loop.startTimer(kReadyBound, TimerRepeat::Once, [&] { loop.quit(); });
    loop.run();
    loop.cancelTimer(bound);
    manager.setListObserver(nullptr);
    manager.Stop();

    if (!watcher.result()) {
        std::fprintf(CliErr(), "vantorix-cli: %s did not become ready within %lld seconds\n", wanted.c_str(),
                     static_cast<long long>(kReadyBound.count()));
        return kExitFailed;
    }
    return *watcher.result();
}

int RunOnHostDevice(DeviceHost& host, const std::string& wanted, const DeviceUse& use)
{
    const auto scan = ScanInterfaces(host.backend());
    if (!scan) {
        std::fprintf(CliErr(), "vantorix-cli: cannot enumerate the HID interfaces\n");
        return kExitFailed;
    }
    std::string error;
    const ScannedInterface* target = FindCommandInterface(*scan, wanted, &error);
    if (!target) {
        std::fprintf(CliErr(), "vantorix-cli: %s\n", error.c_str());
        return kExitFailed;
    }
    // The use runs on the device's own thread and prints where this command
    // prints.
    std::FILE* out = CliOut();
    std::FILE* err = CliErr();
    const auto ran = host.runOnDevice(ownerOf(*target), [&](CQuillonUSBDevice& device) {
        const ScopedCliStreams streams(out, err);
        return use(device);
    });
    if (!ran) {
        std::fprintf(CliErr(), "vantorix-cli: the program has no open device for %s\n", wanted.c_str());
        return kExitFailed;
    }
    return *ran;
}

int RunDeviceCommand(const CliOptions& options, HidBackend& backend, const DeviceUse& use)
{
    if (DeviceHost* host = CurrentDeviceHost())
        return RunOnHostDevice(*host, options.arguments.front(), use);
    if (!options.simulatedProducts && ProgramHoldsTheRealDevices()) {
        std::fprintf(CliErr(), "vantorix-cli: %s: the program is running and owns the devices; use its window, or "
                             "close it first\n",
                     options.command.c_str());
        return kExitFailed;
    }
    return RunWithDevice(backend, options.arguments.front(), use);
}

} // namespace vantorix::cli
