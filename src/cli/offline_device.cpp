#include "cli/offline_device.h"

#include <cstdio>
#include <string>

#include "cli/cli_commands.h"
#include "cli/cli_output.h"
#include "devices/device_manager.h"
#include "platform/event_loop.h"

namespace vantorix::cli {

namespace {

// A machine with no device on it: the device object is made, never attached.
class NoDevices final : public HidBackend {
public:
    std::optional<std::vector<std::string>> enumerate() override { return std::vector<std::string>{}; }
    std::unique_ptr<HidConnection> open(const std::string&, HidAccess, HidSharing, HidOpenError* error) override
    {
        if (error)
            *error = HidOpenError::NotFound;
        return nullptr;
    }
};

const DeviceOptionRow* optionOfFolder(std::string_view name)
{
    for (const DeviceOptionRow& option : DeviceCatalogue::optionRows())
        if (option.kindName == name)
            return &option;
    return nullptr;
}

// The command interface row of the product the option row stands for.
int commandRowOf(const DeviceOptionRow& option)
{
    const auto rows = DeviceCatalogue::matchRows();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].vendorId == option.vendorId && rows[i].productId == option.productId
            && rows[i].kind == option.kind && rows[i].role == kRoleCommand)
            return static_cast<int>(i);
    return -1;
}

} // namespace

bool IsDeviceFolderName(std::string_view name)
{
    return optionOfFolder(name) != nullptr;
}

int RunWithDeviceFiles(std::string_view folderName, const DeviceUse& use, const SessionFolders& folders)
{
    const DeviceOptionRow* option = optionOfFolder(folderName);
    const int row = option ? commandRowOf(*option) : -1;
    NoDevices none;
    EventLoop loop;
    // The manager makes the object as the window does: its data folder, the
    // default data, the selected profile and the name lists.
    DeviceManager manager(none, loop, loop,
                          DeviceManagerOptions{.userDataFolder = folders.userData,
                                               .defaultDataFolder = folders.defaultData});
    if (row < 0 || !manager.CreateDevice(row, option->variant) || manager.items().empty()) {
        std::fprintf(CliErr(), "vantorix-cli: no device folder named %.*s\n", static_cast<int>(folderName.size()),
                     folderName.data());
        return kExitFailed;
    }
    CQuillonUSBDevice& device = *manager.items().back().device;
    device.RefreshPage();
    return use(device);
}

int RunOnDeviceOrFiles(const CliOptions& options, HidBackend& backend, const DeviceUse& use)
{
    const std::string& device = options.arguments[1];
    if (IsDeviceFolderName(device))
        return RunWithDeviceFiles(device, use);
    CliOptions onDevice = options;
    onDevice.arguments.erase(onDevice.arguments.begin());
    return RunDeviceCommand(onDevice, backend, use);
}

} // namespace vantorix::cli
