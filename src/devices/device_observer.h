#pragma once

#include "power_display.h"

namespace vantorix {

class CQuillonUSBDevice;

// Messages a device sends to the main window.
enum class DeviceMessage {
    SettingsReadBack = 3328, // param: the active profile number
    PowerStatusRead = 3329,  // param: status byte 4
    ScreenWindowWanted = 3332,
};

// How a device tells its view (and the device manager) what changed. Every
// call arrives on the UI thread; a device on a worker thread posts it there.
class DeviceObserver {
public:
    virtual ~DeviceObserver() = default;

    virtual void powerStatusChanged(CQuillonUSBDevice& /*device*/, const PowerStatusBytes& /*status*/) {}
    // The device asks for its list item to be shown or hidden.
    virtual void itemVisibilityRequested(CQuillonUSBDevice& /*device*/, bool /*shown*/) {}
    // The device changed its settings by itself; read them back after `delayMs`.
    virtual void readBackRequested(CQuillonUSBDevice& /*device*/, int /*delayMs*/) {}
    virtual void deviceMessage(CQuillonUSBDevice& /*device*/, DeviceMessage /*message*/, int /*param*/) {}
    // The model changed as a whole; the page shows it again.
    virtual void refreshRequested(CQuillonUSBDevice& /*device*/) {}
};

} // namespace vantorix
