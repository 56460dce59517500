/*
 * Keeps the widgets for each device item of the DeviceManager: a power item in the power switch,
 * an option entry in the device list, and a device page built on first show. deviceCreated,
 * itemChanged and listChanged read the manager's items and decide which pages exist and which
 * switch pages are current. Each skin control is looked up by name and may be missing, so every
 * use checks for null. currentDeviceLost, activationRequested and deviceMessage pass events on as
 * signals.
 */
#include "device_list_view.h"

#include <algorithm>

#include <QLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "ui/kit/find_control.h"
#include "ui/kit/skin.h"
#include "ui/pages/device_option_ui.h"
#include "ui/pages/device_page_view.h"
#include "ui/pages/keyboard_screen_view.h"
#include "ui/pages/mp_device_power_ui.h"

namespace vantorix::ui {

DeviceListView::DeviceListView(const Skin& skin, DeviceManager& manager, QWidget* root)
    : QObject(root), m_skin(skin), m_manager(manager)
{
    m_list = findControl(root, QStringLiteral("device_select_layout"));
    m_powerSwitch = findControl<QStackedWidget>(root, QStringLiteral("device_power_switch"));
    m_deviceSwitch = findControl<QStackedWidget>(root, QStringLiteral("device_switch"));
    m_hint = findControl(root, QStringLiteral("No_device_Link"));
    // A list area without a layout gets a vertical one without margins, so option entries stack as
    // they are added.
    if (m_list && !m_list->layout()) {
        auto* layout = new QVBoxLayout(m_list);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    // Page 0 of each switch is the skin's own "nothing selected" page.
    m_powerBase = m_powerSwitch ? m_powerSwitch->count() : 0;
}

CDeviceOptionUI* DeviceListView::option(int item) const
{
    // Any item number outside m_views gives null, so pageOf and the handlers need no range check
    // of their own.
    return item >= 0 && item < static_cast<int>(m_views.size()) ? m_views[item].option.data() : nullptr;
}

CMpDevicePowerUI* DeviceListView::powerItem(int item) const
{
    return item >= 0 && item < static_cast<int>(m_views.size()) ? m_views[item].power.data() : nullptr;
}

DevicePageView* DeviceListView::page(int item) const
{
    return item >= 0 && item < static_cast<int>(m_views.size()) ? m_views[item].page.data() : nullptr;
}

DevicePageView* DeviceListView::pageOf(const CQuillonUSBDevice* device) const
{
    return page(m_manager.itemOf(device));
}

int DeviceListView::itemOfControl(const QObject* control) const
{
    // Walks up from the control through its parents and returns the first item that has one of its
    // widgets on that chain, or -1 when none has.
    for (const QObject* node = control; node; node = node->parent())
        for (int i = 0; i < static_cast<int>(m_views.size()); ++i)
            if (node == m_views[i].option || node == m_views[i].page || node == m_views[i].power)
                return i;
    return -1;
}

void DeviceListView::deviceCreated(int item)
{
    const DeviceListItem& entry = m_manager.items()[item];
    // The list grows to reach the item, leaving any skipped items empty.
    if (static_cast<int>(m_views.size()) <= item)
        m_views.resize(item + 1);
    Views& views = m_views[item];
    views.power = new CMpDevicePowerUI(m_skin, entry.kind, entry.variant, m_powerSwitch);
    // Power widgets sit after the skin's own pages: with one skin page, m_powerBase is 1 and power
    // item 2 goes to index 3.
    if (m_powerSwitch)
        m_powerSwitch->insertWidget(m_powerBase + entry.powerItemIndex, views.power);
    views.option = new CDeviceOptionUI(m_skin, item, m_list);
    if (m_list && m_list->layout())
        m_list->layout()->addWidget(views.option);
    itemChanged(item);
}

DevicePageView* DeviceListView::buildPage(int item)
{
    if (item < 0 || item >= static_cast<int>(m_views.size()))
        return nullptr;
    Views& views = m_views[item];
    if (views.page)
        return views.page;
    // A page is most of the window's widgets: it is built when its device
    // is first shown, not for every device object the list keeps.
    views.page = new DevicePageView(m_skin, *m_manager.items()[item].device, m_deviceSwitch);
    // A page built late takes the context and the sync state that were set before it existed.
    views.page->setContext(m_pageContext);
    views.page->setSyncAvailable(m_syncAvailable);
    if (m_deviceSwitch)
        m_deviceSwitch->addWidget(views.page);
    // deviceAdded is emitted once for each item, when its page is first built.
    emit deviceAdded(item);
    return views.page;
}

void DeviceListView::itemChanged(int item)
{
    if (item < 0 || item >= static_cast<int>(m_views.size()))
        return;
    const DeviceListItem& entry = m_manager.items()[item];
    if (entry.shown)
        buildPage(item);
    if (m_views[item].option)
        m_views[item].option->showItem(entry);
    if (m_views[item].power)
        m_views[item].power->showPower(entry.power, entry.hasPowerStatus);
}

void DeviceListView::setPageContext(const PageContext& context)
{
    m_pageContext = context;
    for (const Views& views : m_views)
        if (views.page)
            views.page->setContext(context);
}

void DeviceListView::stopWrites()
{
    for (const Views& views : m_views)
        if (views.page)
            views.page->writes().stop();
}

void DeviceListView::listChanged()
{
    // Synchronised lighting is offered while two or more devices are shown.
    const auto& items = m_manager.items();
    // For example, three items with two of them shown give a count of 2, so sync is offered.
    m_syncAvailable = std::count_if(items.begin(), items.end(), [](const DeviceListItem& i) { return i.shown; }) > 1;
    for (int item = 0; item < static_cast<int>(m_views.size()); ++item)
        if (items[static_cast<std::size_t>(item)].shown)
            buildPage(item);
    for (const Views& views : m_views)
        if (views.page)
            views.page->setSyncAvailable(m_syncAvailable);
    const bool none = m_manager.noDeviceHintVisible();
    if (m_hint)
        m_hint->setVisible(none);
    // The manager names the current page by its item's number.
    DevicePageView* current = none ? nullptr : buildPage(m_manager.devicePage());
    // A null page, from no device or from an item without views, shows the switch's page 0.
    if (m_deviceSwitch) {
        if (current)
            m_deviceSwitch->setCurrentWidget(current);
        else
            m_deviceSwitch->setCurrentIndex(0);
    }
    if (m_powerSwitch) {
        // Index 0 is the skin's own page; a device's power widget is found past m_powerBase.
        m_powerSwitch->setCurrentIndex(none ? 0 : m_powerBase + m_manager.powerPage());
        m_powerSwitch->setVisible(!none && m_manager.powerContainerVisible());
    }
}

void DeviceListView::currentDeviceLost(int item)
{
    emit currentDeviceGone(item);
}

void DeviceListView::activationRequested()
{
    emit activation();
}

void DeviceListView::ledFrameShown(int item)
{
    // Only the page in view shows its LEDs.
    if (DevicePageView* view = page(item); view && view->isVisible())
        view->showLedPreview();
}

void DeviceListView::refreshRequested(CQuillonUSBDevice& device)
{
    // A device whose page has not been built is not refreshed.
    if (DevicePageView* view = pageOf(&device))
        view->refresh();
}

void DeviceListView::deviceMessage(CQuillonUSBDevice& device, DeviceMessage message, int param)
{
    // A keyboard asks for its screen's drawing window: its page's Screen tab makes it.
    if (message == DeviceMessage::ScreenWindowWanted)
        if (DevicePageView* view = pageOf(&device); view && view->keyboardScreen())
            view->keyboardScreen()->showDrawingWindow();
    // Every message, the screen request included, is passed on with its number and parameter.
    emit messageFromDevice(static_cast<int>(message), param);
}

} // namespace vantorix::ui
