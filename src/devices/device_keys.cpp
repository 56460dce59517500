/*
 * Maps a device's kind to its key page and moves key lists between the device model and the key
 * editor. deviceKeys and storeKeyList both go through keyPageOf and then downcast to the keyboard
 * or mouse class. SaveKeysToDevice sends the macros first and sends the keys only if the macros
 * fit.
 */
#include "device_keys.h"

#include "devices/quillon_keyboard_device.h"
#include "devices/quillon_mouse_device.h"

namespace vantorix {

// Only Keyboard and Mouse yield a page; every other kind gets none, so the callers below stop
// there.
std::optional<KeyPage> keyPageOf(DeviceKind kind)
{
    switch (kind) {
    case DeviceKind::Keyboard:
        return KeyPage::Keyboard;
    case DeviceKind::Mouse:
        return KeyPage::Mouse;
    default:
        return std::nullopt;
    }
}

// Example: with assignments [left, right], key 0 gives true; with [left, left], either key gives
// false because another key still clicks. A keyboard page or an out-of-range index also gives
// false.
bool IsOnlyLeftButton(const DeviceKeys& keys, std::size_t key)
{
    if (keys.page != KeyPage::Mouse || key >= keys.keys.size() || keys.keys[key].assignment != kLeftButton)
        return false;
    for (std::size_t other = 0; other < keys.keys.size(); ++other)
        if (other != key && keys.keys[other].assignment == kLeftButton)
            return false;
    return true;
}

std::optional<DeviceKeys> deviceKeys(const CQuillonUSBDevice& device)
{
    const std::optional<KeyPage> page = keyPageOf(device.objectKind());
    if (!page)
        return std::nullopt;
    // The downcast relies on keyPageOf having returned Keyboard for objectKind(). Since keyPageOf
    // yields only two pages, any page reaching the code after this branch is Mouse.
    if (*page == KeyPage::Keyboard) {
        const auto& keyboard = static_cast<const CQuillonKeyboardDevice&>(device);
        return DeviceKeys{*page, keyboard.keyList(), keyboard.macroNames()};
    }
    const auto& mouse = static_cast<const CQuillonMouseDevice&>(device);
    // A mouse without a readable macro list offers no macros.
    return DeviceKeys{*page, mouse.keyList(), mouse.macroNames().value_or(std::vector<std::string>{})};
}

bool storeKeyList(CQuillonUSBDevice& device, std::vector<KeyAssignmentEntry> keys)
{
    const std::optional<KeyPage> page = keyPageOf(device.objectKind());
    if (!page)
        return false;
    if (*page == KeyPage::Keyboard) {
        // The keyboard saves its profile with the list.
        static_cast<CQuillonKeyboardDevice&>(device).SetKeyList(std::move(keys));
        return true;
    }
    // Unlike the keyboard branch, this branch saves the profile itself after storing the list.
    static_cast<CQuillonMouseDevice&>(device).setKeyList(std::move(keys));
    device.SaveProfile();
    return true;
}

KeySaveResult SaveKeysToDevice(CQuillonUSBDevice& device)
{
    KeySaveResult result;
    // Macros go before the keys that play them. A positive count returns early with keys left
    // empty, so written() is false.
    result.macros = device.WriteMacroBlock(device.ListUsedMacros());
    // Macros that do not fit are not sent, and neither are the keys that
    // would play them.
    if (result.macrosDoNotFit())
        return result;
    result.keys = device.WriteKeys(0);
    device.SaveProfile();
    return result;
}

} // namespace vantorix
