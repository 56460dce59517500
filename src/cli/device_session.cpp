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

// The device-ready operation may wait for several replies; a device that is
// not ready by then is not answering.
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

// Runs the command's use once the manager has run the device's device-ready
// operation, woken by the manager's readiness notices; gives up as soon as
// the device is known not to be there.
class ReadyWatcher final {
public:
    ReadyWatcher(DeviceManager& manager, EventLoop& loop, DeviceIdentity owner, const DeviceUse& use)
        : m_manager(manager), m_loop(loop), m_owner(std::move(owner)), m_use(use)
    {
    }

    // Looks now, and again at each change of readiness until it is settled.
    void look()
    {
        if (m_started)
            return;
        CQuillonUSBDevice* device = openDevice();
        if (!device && !m_manager.firstPassPending()) {
            m_loop.quit(); // not there: no use waiting for it
            return;
        }
        const int item = device ? m_manager.itemOf(device) : -1;
        if (item < 0 || !m_manager.items()[static_cast<std::size_t>(item)].ready) {
            m_manager.whenReadinessChanges([this] { look(); });
            return;
        }
        m_started = true;
        // Not from inside the manager's notice: the use may take a while and
        // write the device.
        m_loop.post([this, device] {
            m_result = m_use(*device);
            m_loop.quit();
        });
    }

    // Set once the use has run (and only then).
    std::optional<int> result() const { return m_result; }
    // Whether the device was found open at all.
    bool found() const { return m_found; }

private:
    CQuillonUSBDevice* openDevice()
    {
        for (const DeviceListItem& item : m_manager.items()) {
            CQuillonUSBDevice* device = item.device;
            if (!device)
                continue;
            const DeviceIdentity& id = device->identity();
            if (id.vendorId == m_owner.vendorId && id.productId == m_owner.productId
                && id.interfaceNumber == m_owner.interfaceNumber && device->channel().isOpen()) {
                m_found = true;
                return device;
            }
        }
        return nullptr;
    }

    DeviceManager& m_manager;
    EventLoop& m_loop;
    DeviceIdentity m_owner;
    const DeviceUse& m_use;
    bool m_started = false;
    bool m_found = false;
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
    // The interface was there before the command started: nothing to let
    // settle, the device is read as soon as it is taken in.
    DeviceManager manager(product, loop, loop,
                          DeviceManagerOptions{.userDataFolder = folders.userData,
                                               .defaultDataFolder = folders.defaultData,
                                               .attachReadDelay = std::chrono::milliseconds(0)});
    ReadyWatcher watcher(manager, loop, ownerOf(*target), use);
    manager.Start();
    watcher.look();
    const TimerId bound = loop.startTimer(kReadyBound, TimerRepeat::Once, [&] { loop.quit(); });
    loop.run();
    loop.cancelTimer(bound);
    manager.Stop();

    if (!watcher.result() && !watcher.found()) {
        std::fprintf(CliErr(), "vantorix-cli: %s could not be opened\n", wanted.c_str());
        return kExitFailed;
    }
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
