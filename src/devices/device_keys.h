#pragma once

#include <optional>
#include <string>
#include <vector>

#include "devicelink/device_catalogue.h"
#include "profiles/assignment_name.h"
#include "profiles/key_kind.h"
#include "profiles/profile_records.h"

namespace vantorix {

class CQuillonUSBDevice;

// The key page of a kind: the keyboard's and the mouse's; none for a kind
// whose keys cannot be assigned.
std::optional<KeyPage> keyPageOf(DeviceKind kind);

// What the key page and the command line edit: the device's key list and
// the names of its macros, in list order.
struct DeviceKeys {
    KeyPage page = KeyPage::Keyboard;
    std::vector<KeyAssignmentEntry> keys;
    std::vector<std::string> macroNames;
};

// The mouse's left button, as a key assignment holds it.
inline constexpr KeyAssignment kLeftButton{kindByte(KeyKind::MouseButton), 0x01, 0x00};

// True when `key` is a mouse's only key holding the left button: it is not
// opened for editing, and nothing may assign it anything else, or the mouse
// could no longer click.
bool IsOnlyLeftButton(const DeviceKeys& keys, std::size_t key);

// The keys of a keyboard or a mouse as the model holds them; none for any
// other kind. The caller holds the device's model lock.
std::optional<DeviceKeys> deviceKeys(const CQuillonUSBDevice& device);

// Stores the key list in the device model and its profile, and saves the
// profile (a failed save is reported by the profile layer). False for a kind
// without keys. The caller holds the device's model lock.
bool storeKeyList(CQuillonUSBDevice& device, std::vector<KeyAssignmentEntry> keys);

// How writing the keys to the device went.
struct KeySaveResult {
    // The macro block: 0 written (or nothing to write), -1 the transfer
    // failed, n > 0 the macros do not fit (n is the count the user is told).
    int macros = 0;
    // The key block's result (1 written); none when it was not written
    // because the macros do not fit.
    std::optional<int> keys;

    bool macrosDoNotFit() const { return macros > 0; }
    // Every part the device was sent arrived.
    bool written() const { return macros == 0 && keys == 1; }
};

// Writes the macros the keys use, then (unless they do not fit) the keys of
// bank 0, and saves the profile. Runs on the device's work queue.
KeySaveResult SaveKeysToDevice(CQuillonUSBDevice& device);

} // namespace vantorix
