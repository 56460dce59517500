#include "device_controllers.h"

#include <algorithm>
#include <set>
#include <string>

#include "devices/device_manager.h"
#include "devices/quillon_keyboard_device.h"
#include "lighting/led_state.h"
#include "profiles/assignment_name.h"

namespace vantorix::sdk {
namespace {

// How each kind shows itself to clients: the protocol's device type and the
// name of its one zone.
struct KindRow {
    DeviceKind kind;
    std::int32_t type;
    const char* zoneName;
};
constexpr KindRow kKindRows[] = {
    {DeviceKind::Keyboard, 5, "Keyboard"},
    {DeviceKind::Mouse, 6, "Mouse"},
    {DeviceKind::MousePad, 7, "Mouse pad"},
    {DeviceKind::Headset, 8, "Headset"},
};

const KindRow* kindRowOf(DeviceKind kind)
{
    for (const KindRow& row : kKindRows)
        if (row.kind == kind)
            return &row;
    return nullptr;
}

constexpr std::string_view kVendor = "Quillon";
constexpr std::string_view kKeyNamePrefix = "keyboard_key_";
// Every LED a client sets shows at full brightness.
constexpr std::uint8_t kFullBrightness = 255;
// A waiting colour update is replaced by a newer one under this key.
constexpr char kColoursJob[] = "sdk-leds";

// "Key: Esc" for a keyboard position with a key, "LED 7" otherwise.
std::string ledName(const CQuillonUSBDevice& device, int led)
{
    if (device.objectKind() == DeviceKind::Keyboard) {
        const AssignmentName name = keyboardFactoryName(static_cast<std::size_t>(led));
        if (!name.empty() && !name.pieces.back().text.empty()) {
            std::string_view text = name.pieces.back().text;
            if (text.starts_with(kKeyNamePrefix))
                text.remove_prefix(kKeyNamePrefix.size());
            return "Key: " + std::string(text);
        }
    }
    return "LED " + std::to_string(led + 1);
}

CQuillonKeyboardDevice* keyboardOf(CQuillonUSBDevice& device)
{
    return device.objectKind() == DeviceKind::Keyboard ? static_cast<CQuillonKeyboardDevice*>(&device) : nullptr;
}

} // namespace

struct DeviceControllers::Drive {
    // Shared by the server thread and the device's work queue.
    std::mutex mutex;
    std::set<ClientId> clients;
    std::vector<std::optional<std::uint32_t>> waiting; // LED words not yet set, by LED

    // The device's work queue alone touches these.
    bool taken = false;
    bool followedSync = false;
    bool lightingThreadRan = false;
    std::optional<LightSetting> keyboardSetting; // set when the keyboard's mode was changed for the client
};

namespace {

using Drive = DeviceControllers::Drive;

// The keyboard shows host frames only in its host-driven mode.
void showHostFrames(CQuillonKeyboardDevice& keyboard)
{
    LightSetting hostDriven = keyboard.lightSettingSnapshot();
    hostDriven.selectItem = CQuillonKeyboardDevice::kHostModeFirst;
    keyboard.SetLightSetting(hostDriven);
    keyboard.WriteDeviceSettings(0, 0, 1, 0, 0);
    keyboard.RefreshPage();
}

// On the device's work queue: the device's own lighting rests.
void takeDevice(CQuillonUSBDevice& device, Drive& drive)
{
    if (drive.taken) {
        // A reconnect starts the lighting thread again; the client still
        // drives, and the thread runs again once the client lets go.
        if (device.lightingThreadRunning()) {
            drive.lightingThreadRan = true;
            device.StopLightingThread();
        }
        // Reading the keyboard again (a reconnect, a resume) brings back the
        // profile's mode, which never held the host-driven one: the client
        // still drives, so the keyboard is put back under it. A mode the user
        // chose meanwhile stays.
        CQuillonKeyboardDevice* keyboard = keyboardOf(device);
        if (keyboard && drive.keyboardSetting && !keyboard->wantsLiveFrames()
            && keyboard->lightSettingSnapshot().selectItem == drive.keyboardSetting->selectItem)
            showHostFrames(*keyboard);
        return;
    }
    drive.taken = true;
    drive.followedSync = device.channel().synchronisedLighting();
    device.channel().setSynchronisedLighting(false);
    drive.lightingThreadRan = device.lightingThreadRunning();
    device.StopLightingThread();
    drive.keyboardSetting.reset();
    if (CQuillonKeyboardDevice* keyboard = keyboardOf(device); keyboard && !keyboard->wantsLiveFrames()) {
        // The profile file is not saved with the host-driven mode: it lasts
        // while clients drive.
        drive.keyboardSetting = keyboard->lightSettingSnapshot();
        showHostFrames(*keyboard);
    }
}

// On the device's work queue: what the device showed before comes back,
// unless a client took it again meanwhile.
void giveBack(CQuillonUSBDevice& device, Drive& drive, SynchronisedLighting& sync)
{
    {
        std::lock_guard lock(drive.mutex);
        if (!drive.clients.empty() || !drive.taken)
            return;
        drive.waiting.clear();
    }
    drive.taken = false;
    CQuillonKeyboardDevice* keyboard = keyboardOf(device);
    // The user may have chosen another mode meanwhile: that one stays.
    if (keyboard && drive.keyboardSetting
        && keyboard->lightSettingSnapshot().selectItem == CQuillonKeyboardDevice::kHostModeFirst) {
        keyboard->SetLightSetting(*drive.keyboardSetting);
        keyboard->WriteDeviceSettings(0, 0, 1, 0, 0);
        if (drive.keyboardSetting->selectItem == CQuillonKeyboardDevice::kCustomColourMode)
            keyboard->ReloadCustomGroup(); // its LEDs hold the group's colours again
        keyboard->RefreshPage();
    }
    drive.keyboardSetting.reset();
    if (drive.lightingThreadRan)
        device.StartLightingThread();
    // Only what was cleared is set again: a follow the user chose meanwhile stays.
    if (drive.followedSync) {
        device.channel().setSynchronisedLighting(true);
        sync.wake();
    }
}

void setWaitingColours(CQuillonUSBDevice& device, Drive& drive)
{
    {
        std::lock_guard lock(drive.mutex);
        if (drive.clients.empty())
            return; // every client left before this ran
    }
    takeDevice(device, drive);
    std::lock_guard lock(drive.mutex);
    for (std::size_t led = 0; led < drive.waiting.size(); ++led) {
        if (drive.waiting[led])
            device.SetLedColour(static_cast<int>(led), *drive.waiting[led]);
        drive.waiting[led].reset();
    }
}

} // namespace

DeviceControllers::DeviceControllers(DeviceManager& devices, Dispatcher& uiThread)
    : m_devices(devices), m_handOff(uiThread)
{
}

DeviceControllers::~DeviceControllers()
{
    m_handOff.cancelAll();
}

ControllerDescription DeviceControllers::describe(const CQuillonUSBDevice& device)
{
    ControllerDescription controller;
    const KindRow* row = kindRowOf(device.objectKind());
    const std::string zone = row ? row->zoneName : "LEDs";
    controller.type = row ? row->type : 0;
    controller.name = std::string(kVendor) + " " + zone;
    controller.vendor = std::string(kVendor);
    controller.description = "Vantorix " + device.kindName();
    controller.location = "HID: " + device.identity().path;
    const int count = device.ledCount();
    controller.zones.push_back({zone, 1, static_cast<std::uint32_t>(count)});
    for (int led = 0; led < count; ++led) {
        controller.ledNames.push_back(ledName(device, led));
        const LedColour colour = unpackLedColour(device.GetLedColour(led));
        controller.colours.push_back({colour.red, colour.green, colour.blue});
    }
    return controller;
}

std::optional<std::vector<LightingControllers::Entry>> DeviceControllers::list(const StopEvent& stop)
{
    std::vector<Entry> entries;
    const bool listed = m_handOff.run(
        [&] {
            std::lock_guard lock(m_mutex);
            for (CQuillonUSBDevice* device : m_devices.devices()) {
                // Live frames do not go through a receiver: a device on one
                // cannot be driven and is not offered.
                if (!device->channel().isOpen() || device->onReceiver() || device->ledCount() <= 0
                    || !kindRowOf(device->objectKind()))
                    continue;
                auto known = std::find(m_keys.begin(), m_keys.end(), device);
                if (known == m_keys.end())
                    known = m_keys.insert(m_keys.end(), device);
                entries.push_back({static_cast<int>(known - m_keys.begin()), describe(*device)});
            }
        },
        stop);
    if (!listed)
        return std::nullopt;
    return entries;
}

std::shared_ptr<DeviceControllers::Drive> DeviceControllers::driveOf(int key, ClientId client)
{
    std::lock_guard lock(m_mutex);
    if (key < 0 || key >= static_cast<int>(m_keys.size()))
        return nullptr;
    std::shared_ptr<Drive>& drive = m_drives[key];
    if (!drive)
        drive = std::make_shared<Drive>();
    std::lock_guard driveLock(drive->mutex);
    drive->clients.insert(client);
    return drive;
}

void DeviceControllers::postColours(int key, const std::shared_ptr<Drive>& drive)
{
    CQuillonUSBDevice* device;
    {
        std::lock_guard lock(m_mutex);
        device = m_keys[static_cast<std::size_t>(key)];
    }
    // The device outlives the jobs of its queue; the drive is shared with them.
    device->work().post([device, drive] { setWaitingColours(*device, *drive); }, kColoursJob);
}

void DeviceControllers::takeOver(int key, ClientId client)
{
    if (const std::shared_ptr<Drive> drive = driveOf(key, client))
        postColours(key, drive);
}

void DeviceControllers::setLeds(int key, std::size_t first, std::span<const Rgb> colours, ClientId client)
{
    const std::shared_ptr<Drive> drive = driveOf(key, client);
    if (!drive)
        return;
    {
        std::lock_guard lock(drive->mutex);
        const std::size_t end = std::min(first + colours.size(), static_cast<std::size_t>(LedState::kCapacity));
        if (drive->waiting.size() < end)
            drive->waiting.resize(end);
        for (std::size_t led = first; led < end; ++led) {
            const Rgb& colour = colours[led - first];
            drive->waiting[led] = packLedColour(ledColour(colour, kFullBrightness));
        }
    }
    postColours(key, drive);
}

bool DeviceControllers::waitUntilSettled(std::chrono::milliseconds bound)
{
    std::vector<CQuillonUSBDevice*> devices;
    {
        std::lock_guard lock(m_mutex);
        devices = m_keys;
    }
    using std::chrono::milliseconds;
    const auto deadline = std::chrono::steady_clock::now() + bound;
    bool settled = true;
    for (CQuillonUSBDevice* device : devices) {
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
        settled = device->work().waitIdle(std::max(left, milliseconds(0))) && settled;
    }
    return settled;
}

void DeviceControllers::release(ClientId client)
{
    std::vector<std::pair<CQuillonUSBDevice*, std::shared_ptr<Drive>>> letGo;
    {
        std::lock_guard lock(m_mutex);
        for (auto& [key, drive] : m_drives) {
            std::lock_guard driveLock(drive->mutex);
            if (drive->clients.erase(client) && drive->clients.empty())
                letGo.emplace_back(m_keys[static_cast<std::size_t>(key)], drive);
        }
    }
    SynchronisedLighting* sync = &m_devices.synchronisedLighting();
    for (auto& [device, drive] : letGo)
        device->work().post([device, drive, sync] { giveBack(*device, *drive, *sync); });
}

} // namespace vantorix::sdk
