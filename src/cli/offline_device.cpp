#include "cli/offline_device.h"

#include <cstdio>
#include <string>

#include "cli/cli_commands.h"
#include "cli/cli_output.h"
#include "devices/device_data_folder.h"
#include "devices/device_manager.h"
#include "simulator/simulated_product.h"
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

// The command row of the device whose files are in folder `name`, with its
// option row: the kind's folder or a model's own ("keyboard-kb-b"), as the
// device manager names them.
struct FolderDevice {
    const DeviceOptionRow* option = nullptr;
    int row = -1;
};

FolderDevice deviceOfFolder(std::string_view name, const std::filesystem::path& userData)
{
    const auto rows = DeviceCatalogue::matchRows();
    for (const DeviceOptionRow& option : DeviceCatalogue::optionRows()) {
        if (!name.starts_with(option.kindName))
            continue;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const InterfaceMatchRow& row = rows[i];
            if (row.vendorId != option.vendorId || row.productId != option.productId || row.kind != option.kind
                || row.role != kRoleCommand)
                continue;
            const std::string_view model = sim::ProductNameOf(row.vendorId, row.productId, row.interfaceNumber);
            if (DeviceFolderName(userData, option.kindName, model, FolderClaim::Look) == name)
                return {&option, static_cast<int>(i)};
        }
    }
    return {};
}

} // namespace

bool IsDeviceFolderName(std::string_view name, const std::filesystem::path& userData)
{
    return deviceOfFolder(name, userData).option != nullptr;
}

int RunWithDeviceFiles(std::string_view folderName, const DeviceUse& use, const SessionFolders& folders)
{
    const auto [option, row] = deviceOfFolder(folderName, folders.userData);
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
