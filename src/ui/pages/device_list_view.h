#pragma once

#include <vector>

#include <QObject>
#include <QPointer>

#include "devices/device_manager.h"
#include "ui/pages/device_page_view.h"

class QStackedWidget;
class QWidget;

namespace vantorix::ui {

class CDeviceOptionUI;
class CMpDevicePowerUI;
class Skin;

// Keeps the main window's device list, power items, device pages and the
// no-device hint in step with the device manager.
class DeviceListView : public QObject, public DeviceListObserver {
    Q_OBJECT
public:
    // `root` holds "device_select_layout", "device_power_switch",
    // "device_switch" and "No_device_Link".
    DeviceListView(const Skin& skin, DeviceManager& manager, QWidget* root);

    CDeviceOptionUI* option(int item) const;
    CMpDevicePowerUI* powerItem(int item) const;
    // A device's page, once it was built: when its device was first shown.
    DevicePageView* page(int item) const;
    DevicePageView* pageOf(const CQuillonUSBDevice* device) const;
    // What every page, present and future, needs from the window.
    void setPageContext(const PageContext& context);
    // Ends the pages' device writes; the window calls it before it stops
    // the devices.
    void stopWrites();

    // The list item a control inside it belongs to; -1 when none.
    int itemOfControl(const QObject* control) const;

    // DeviceListObserver
    void deviceCreated(int item) override;
    void itemChanged(int item) override;
    void listChanged() override;
    void currentDeviceLost(int item) override;
    void activationRequested() override;
    void ledFrameShown(int item) override;
    void refreshRequested(CQuillonUSBDevice& device) override;
    void deviceMessage(CQuillonUSBDevice& device, DeviceMessage message, int param) override;

Q_SIGNALS:
    void activation();
    void currentDeviceGone(int item);
    void messageFromDevice(int message, int param);
    // A device's page was built (its device is shown for the first time);
    // its list and power items exist since its device object came.
    void deviceAdded(int item);

private:
    struct Views {
        QPointer<CDeviceOptionUI> option;
        QPointer<CMpDevicePowerUI> power;
        QPointer<DevicePageView> page;
    };

    // The device's page, built the first time it is needed.
    DevicePageView* buildPage(int item);

    const Skin& m_skin;
    DeviceManager& m_manager;
    QPointer<QWidget> m_list;
    QPointer<QStackedWidget> m_powerSwitch;
    QPointer<QStackedWidget> m_deviceSwitch;
    QPointer<QWidget> m_hint;
    int m_powerBase = 0;  // pages the skin puts before the first power item
    bool m_syncAvailable = false;
    std::vector<Views> m_views;
    PageContext m_pageContext;
};

} // namespace vantorix::ui
