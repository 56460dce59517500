#pragma once

// Constants and small helpers shared by the device manager's source files.

#include <chrono>

#include "devicelink/device_catalogue.h"
#include "devices/device_kinds.h"

namespace vantorix::device_manager_detail {

using std::chrono::milliseconds;

constexpr milliseconds kLinkRetryDelay{3000};
constexpr milliseconds kFrameDelayCable{5};
constexpr milliseconds kFrameDelayReceiver{500};
constexpr milliseconds kFrameRetryDelay{200}; // after a frame the device did not take
// An unchanged frame is sent again this often (a coarse timer), in case the
// device lost it without going away; nothing in the protocol asks for more.
constexpr milliseconds kFrameKeepAlive{5000};
constexpr milliseconds kFrameKeepAliveGrain{1000}; // keep-alives come due on whole seconds
constexpr milliseconds kPowerFirstDelay{50};
// A battery drains slowly, and showing the window reads it at once; a phone
// laid on the pad shows within the shorter time. Both are coarse timers.
constexpr milliseconds kBatteryRepeatDelay{30000};
constexpr milliseconds kPhoneRepeatDelay{10000};
constexpr milliseconds kLinkWatchFirstDelay{2000};
constexpr milliseconds kLinkWatchRepeatDelay{3000};
constexpr milliseconds kDiscoveryStopBound{1000};

// Match rows of the devices that exist before anything is plugged in.
constexpr int kInitialMouseRow = 6;
constexpr int kInitialKeyboardRow = 0;
constexpr int kSecondKeyboardRow = 2;

// The device can move between cable and receiver.
inline bool movesBetweenCableAndReceiver(DeviceKind kind)
{
    const DeviceKindEntry* entry = FindDeviceKind(kind);
    return entry && entry->movesBetweenCableAndReceiver;
}

// A cable interface (not the receiver's) of such a device.
inline bool isWiredLinkableKind(DeviceKind kind)
{
    return !IsReceiverKind(kind) && movesBetweenCableAndReceiver(kind);
}

inline bool reportsPhone(DeviceKind kind)
{
    const DeviceKindEntry* entry = FindDeviceKind(kind);
    return entry && entry->reportsPhone;
}

inline const KindLines* linesFor(DeviceKind kind)
{
    const DeviceKindEntry* entry = FindDeviceKind(kind);
    return entry ? &entry->lines : nullptr;
}

inline bool isFree(const DeviceIdentity& slot)
{
    return slot.present == 0 && slot.path.empty();
}

} // namespace vantorix::device_manager_detail
