#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "devicelink/device_catalogue.h"
#include "devices/device_icon.h"
#include "devices/power_display.h"
#include "platform/timer_service.h"

namespace vantorix {

class CQuillonUSBDevice;

// Timers of a device list item, by the numbers the device manager uses.
enum class ItemTimer {
    PushFrame = 1000,   // live LED frame
    DeviceReady = 1001, // first read after attach; link confirmation
    ReadBack = 1002,    // the device changed its settings itself
    PowerStatus = 1005,
    LinkWatch = 1007,
    LinkTry = 1010,     // one of the link tries after moving to the receiver
};

// How a device followed synchronised lighting: the effect it showed and
// whether its synchronisation box was ticked.
struct FollowNote {
    std::uint8_t mode = 0;
    bool synchroChecked = false;
};

// The device list's entry for one device object, with its power item.
struct DeviceListItem {
    CQuillonUSBDevice* device = nullptr;
    DeviceKind kind{};
    int variant = 0;
    bool shown = false;
    bool selected = false;       // its option button ("device_select")
    bool synchroChecked = false; // "synchro_device_select"
    int retryCounter = 0;
    DeviceIcon icon;
    std::string nameText;        // the option row's kind name
    std::string model;           // its product ("kb-b"), whose folder it keeps
    bool folderSettled = false;  // its data folder was chosen as it attached
    int pageIndex = 0;           // its page in "device_switch"
    int powerItemIndex = 0;      // its power item in "device_power_switch"
    PowerDisplay power;
    bool hasPowerStatus = false;
    std::map<ItemTimer, TimerId> timers;
    int workGeneration = 0; // moves on when the timers are cancelled
    bool ready = false;     // read and written since its connection came
    bool frameParked = false; // the frame timer waits for a change of the frame
    std::chrono::milliseconds lastFrameSent{-1000000};
    // It followed synchronised lighting when its connection went or it was
    // read again; it follows again once back.
    std::optional<FollowNote> followOnReturn;
};

} // namespace vantorix
