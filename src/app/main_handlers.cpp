/*
 * Handlers that the window's notification routes call for the device list and the device pages.
 * They select a device by its list row or by stepping to the next shown row, and they switch
 * operation tabs. Key clicks go to the editor of the current function page, and restoring defaults
 * goes through the profile bar. The Orbex DPI edit boxes are kept in line with their sliders.
 * Selection state lives in m_devices, and per-area work goes through editor().
 */
#include "main_wnd.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QLineEdit>
#include <QSignalBlocker>

#include "ui/kit/find_control.h"
#include "ui/pages/device_kind_view.h"
#include "ui/pages/device_list_view.h"

namespace vantorix::app {
namespace {

using ui::Notification;

// Range for a typed Orbex DPI value; clampOrbexDpiEdit forces the edit box into it when the box
// loses focus.
constexpr int kOrbexDpiMin = 200;
constexpr int kOrbexDpiMax = 6500;

} // namespace

// Selects the list row that owns the sending control; a sender that belongs to no row (item -1) is
// ignored.
void CMainWnd::onDeviceSelect(const Notification& notification)
{
    const int item = m_deviceList->itemOfControl(notification.sender);
    if (item >= 0)
        m_devices->SelectItem(item);
}

// Only a checkable button inside a row can change that row's synchro flag; any other sender does
// nothing.
void CMainWnd::onSynchroSelect(const Notification& notification)
{
    const int item = m_deviceList->itemOfControl(notification.sender);
    auto* box = qobject_cast<QAbstractButton*>(notification.sender);
    if (item >= 0 && box)
        m_devices->SetSynchroChecked(item, box->isChecked());
}

// Moves the selection |step| rows at a time, wrapping both ways and skipping hidden rows. With no
// shown and selected row, or with only one row, nothing changes.
void CMainWnd::selectNeighbour(int step)
{
    const auto& items = m_devices->items();
    const int count = static_cast<int>(items.size());
    // If several shown rows are marked selected, the last one counts as current.
    int current = -1;
    for (int i = 0; i < count; ++i)
        if (items[i].shown && items[i].selected)
            current = i;
    for (int i = 1; i < count && current >= 0; ++i) {
        // Adding count and taking the remainder again keeps the index non-negative, because %
        // keeps the sign of the left side. With count 4, current 0 and step -1, the first try
        // gives ((0 - 1) % 4 + 4) % 4 = 3.
        const int candidate = ((current + step * i) % count + count) % count;
        if (items[candidate].shown) {
            m_devices->SelectItem(candidate);
            return;
        }
    }
}

void CMainWnd::onOperationTab(int tab)
{
    CQuillonUSBDevice* device = m_devices->CurrentDevice();
    if (!device)
        return;
    // The device tells its page, which shows the new function page.
    const auto page = static_cast<FunctionPage>(tab);
    device->UpdateTip(page);
    editor(EditorArea::Profiles, Notification{QString::fromLatin1(ui::notify::kSelectChanged),
                                              QStringLiteral("operation_tab")},
           tab);
    // A Screen tab also tells the screen editor, with the same tab number.
    if (page == FunctionPage::Screen)
        editor(EditorArea::Screen, Notification{QString::fromLatin1(ui::notify::kSelectChanged),
                                                QStringLiteral("screen_Op_tab")},
               tab);
}

// The editor a key click reaches depends on the current device's function page. On the lighting
// page it only goes on when that device kind's view lets keys pick LEDs.
void CMainWnd::onKeyClick(const Notification& notification, int key)
{
    CQuillonUSBDevice* device = m_devices->CurrentDevice();
    if (!device)
        return;
    const FunctionPage page = device->GetFunctionPage();
    if (page == FunctionPage::KeyAssignment)
        editor(EditorArea::KeyAssignment, notification, key);
    else if (page == FunctionPage::Lighting && ui::DeviceKindViewFor(device->objectKind()).keysPickLeds)
        editor(EditorArea::Lighting, notification, key);
}

void CMainWnd::onRestoreDefaults()
{
    // One way to restore a device: the profile bar's, which asks first and
    // writes the device off the UI thread.
    editor(EditorArea::Profiles,
           Notification{QString::fromLatin1(ui::notify::kClick), QStringLiteral("device_reset_btn")});
}

void CMainWnd::showOrbexDpi(int stage)
{
    auto* slider = ui::findControl<QAbstractSlider>(this, QStringLiteral("orbex_DPI_slider_%1").arg(stage));
    auto* edit = ui::findControl<QLineEdit>(this, QStringLiteral("orbex_DPI_edit_%1").arg(stage));
    if (slider && edit)
        edit->setText(QString::number(slider->value()));
}

void CMainWnd::clampOrbexDpiEdit(int stage)
{
    auto* edit = ui::findControl<QLineEdit>(this, QStringLiteral("orbex_DPI_edit_%1").arg(stage));
    if (!edit)
        return;
    // toInt gives 0 for text that is not a number, which is clamped up to 200; "7000" becomes
    // 6500.
    const int value = std::clamp(edit->text().toInt(), kOrbexDpiMin, kOrbexDpiMax);
    edit->setText(QString::number(value));
    if (auto* slider = ui::findControl<QAbstractSlider>(this, QStringLiteral("orbex_DPI_slider_%1").arg(stage))) {
        // Blocked so the slider's own change signal does not fire for this programmatic setValue.
        const QSignalBlocker quiet(slider);
        slider->setValue(value);
    }
}

} // namespace vantorix::app
