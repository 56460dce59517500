#include "profile_bar_binding.h"

#include "app/audio_lighting_binding.h"
#include "app/main_wnd.h"
#include "ui/pages/device_list_view.h"
#include "ui/pages/device_page_view.h"
#include "ui/pages/device_profile_ui.h"

namespace vantorix::app {

// Attaches a profile bar to each device page, both the pages present now and those the list adds
// later, and forwards the window's Profiles-area notifications to the bar of the sender's page, or
// to the current device's page when the sender lies outside every page.
ProfileBarBinding::ProfileBarBinding(CMainWnd& window, DeviceManager& devices, ui::DeviceListView& list,
                                     const ui::Skin& skin)
    : QObject(&window), m_window(window), m_devices(devices), m_list(list), m_skin(skin)
{
    for (int item = 0; item < static_cast<int>(m_devices.items().size()); ++item)
        addBar(item);
    connect(&m_list, &ui::DeviceListView::deviceAdded, this, &ProfileBarBinding::addBar);
    window.setEditorHandler(EditorArea::Profiles, [this](const ui::Notification& n, int) { route(n); });
}

void ProfileBarBinding::addBar(int item)
{
    ui::DevicePageView* page = m_list.page(item);
    // Skips a missing page and one that already holds a bar, so no page gets two.
    if (!page || ui::CDeviceProfileUI::of(page))
        return;
    // The bar is the page's child and goes with it.
    auto* bar = new ui::CDeviceProfileUI(*page, m_skin);
    bar->load();
    // The profile reset brings the audio styles back too.
    connect(bar, &ui::CDeviceProfileUI::defaultsRestored, this, [this] { m_window.audioLighting().restoreDefaults(); });
}

ui::CDeviceProfileUI* ProfileBarBinding::barOf(const QObject* control) const
{
    // The nearest page ancestor decides; if that page has no bar, null comes back without trying
    // the current device.
    for (const QObject* node = control; node; node = node->parent())
        if (qobject_cast<const ui::DevicePageView*>(node))
            return ui::CDeviceProfileUI::of(node);
    CQuillonUSBDevice* device = m_devices.CurrentDevice();
    return device ? ui::CDeviceProfileUI::of(m_list.pageOf(device)) : nullptr;
}

void ProfileBarBinding::route(const ui::Notification& notification)
{
    // A notification with no bar to take it is dropped.
    if (ui::CDeviceProfileUI* bar = barOf(notification.sender))
        bar->handle(notification);
}

} // namespace vantorix::app
