#pragma once

#include <QObject>

namespace vantorix {
class DeviceManager;
}

namespace vantorix::ui {
class CDeviceProfileUI;
class DeviceListView;
class Skin;
struct Notification;
} // namespace vantorix::ui

namespace vantorix::app {

class CMainWnd;

// Gives every device page its profile bar and routes the bar's
// notifications, which the window sends to the profiles area, to the bar of
// the page they come from.
class ProfileBarBinding : public QObject {
    Q_OBJECT
public:
    ProfileBarBinding(CMainWnd& window, DeviceManager& devices, ui::DeviceListView& list, const ui::Skin& skin);

    // The bar of the page that holds `control`, else of the current device's page.
    ui::CDeviceProfileUI* barOf(const QObject* control) const;

private:
    void addBar(int item);
    void route(const ui::Notification& notification);

    CMainWnd& m_window;
    DeviceManager& m_devices;
    ui::DeviceListView& m_list;
    const ui::Skin& m_skin;
};

} // namespace vantorix::app
