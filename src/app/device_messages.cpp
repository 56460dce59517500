#include "main_wnd.h"

#include <string>

#include "platform/debug_line.h"
#include "ui/pages/device_list_view.h"
#include "ui/pages/device_page_view.h"

namespace vantorix::app {

void CMainWnd::onDeviceMessage(int message, int param)
{
    // As every message of the window, none is acted on while the machine sleeps.
    if (!m_awake)
        return;
    switch (static_cast<DeviceMessage>(message)) {
    case DeviceMessage::SettingsReadBack:
        // The device changed its settings by itself: the page in view shows
        // what was read back.
        debugLine("settings read back, active profile " + std::to_string(param));
        if (CQuillonUSBDevice* device = m_devices->CurrentDevice()) {
            if (ui::DevicePageView* page = m_deviceList->pageOf(device))
                page->refresh();
        }
        break;
    case DeviceMessage::PowerStatusRead:
        // The power item already shows the status bytes; byte 4 has no display.
        debugLine("status byte 4: " + std::to_string(param));
        break;
    case DeviceMessage::ScreenWindowWanted:
        break; // the keyboard's screen page handles its own window
    }
}

} // namespace vantorix::app
