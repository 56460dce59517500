#pragma once

#include <QObject>

#include "devices/battery_notices.h"
#include "devices/device_observer.h"

namespace vantorix {
class DeviceManager;
}

namespace vantorix::ui {
class Skin;
}

namespace vantorix::app {

// Shows the battery notices of the device manager's devices as desktop
// notifications (org.freedesktop.Notifications on the session bus), titled
// with the device's name, in the language the window shows. The user's
// "[Notifications]" "Battery" setting is read when a notice is due, so a
// change in the settings window counts at once. Without a session bus
// nothing is sent, and one debug line says so.
class BatteryNotifier : public QObject, public DeviceObserver {
    Q_OBJECT
public:
    static constexpr char kAppName[] = "Vantorix";

    BatteryNotifier(DeviceManager& devices, const ui::Skin& skin, QObject* parent = nullptr);
    ~BatteryNotifier() override;

    // DeviceObserver: every status the devices report (UI thread).
    void powerStatusChanged(CQuillonUSBDevice& device, const PowerStatusBytes& status) override;

private:
    void show(int item, BatteryNotice notice, int level);

    DeviceManager& m_devices;
    const ui::Skin& m_skin;
    BatteryNotices m_notices;
    bool m_noBusSaid = false;
};

} // namespace vantorix::app
