#pragma once

#include <memory>

#include "devicelink/device_catalogue.h"

namespace vantorix {

class CQuillonUSBDevice;
struct DeviceServices;

// Deletes a device only after its threads have stopped, since they call into
// every part of it. A device whose thread overran its stop bound is kept, not
// freed, while that detached thread may still use it (with a debug line).
struct DeviceDeleter {
    void operator()(CQuillonUSBDevice* device) const;
};
using DevicePtr = std::unique_ptr<CQuillonUSBDevice, DeviceDeleter>;

// The only way to build a device object (their destructors are not public).
template <typename Kind, typename... Args>
std::unique_ptr<Kind, DeviceDeleter> MakeDevice(Args&&... args)
{
    return std::unique_ptr<Kind, DeviceDeleter>(new Kind(std::forward<Args>(args)...));
}

// How fast a kind answers: the mouse pad and headset answer more slowly, so
// their threads are given longer to stop and read-backs wait longer.
enum class KindPace { Quick, Slow };

// Whether the per-LED animators of the profile's light list run on every
// pass of the lighting thread (the mouse pad and headset) or not at all.
enum class PerLedAnimators { Off, EveryPass };

// The debug lines of interface arrival and removal.
struct KindLines {
    const char* added;
    const char* removed;
    const char* lost; // the command interface went; nullptr: no line
};

// What the core knows of a device kind besides its catalogue rows. A new kind
// adds one row here (and its class); receiver kinds use the row of the device
// behind the receiver (DeviceObjectKind).
struct DeviceKindEntry {
    DeviceKind kind;
    DevicePtr (*create)(const DeviceServices& services, const DeviceXmlRow& page);
    KindPace pace;
    PerLedAnimators ledAnimators;
    bool movesBetweenCableAndReceiver; // one device object, by cable or through the receiver
    bool reportsPhone;                 // its status bytes carry the phone lying on it
    KindLines lines;
};

// The row of a kind (of the device behind a receiver kind); nullptr for a
// kind that has no device class.
const DeviceKindEntry* FindDeviceKind(DeviceKind kind);

} // namespace vantorix
