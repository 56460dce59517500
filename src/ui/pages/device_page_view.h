#pragma once

#include <array>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "devices/function_page.h"

class QAbstractButton;
class QStackedWidget;

namespace vantorix {
class CQuillonUSBDevice;
}

namespace vantorix::ui {

class CDeviceKeyButtonUI;
class Skin;

// A device's page: the device picture with its key and LED buttons, the
// profile bar with its operation tabs, and the function panels. It shows the
// device model and never changes it: the model tells it (through the device
// list's observer) when to read it again. The editors that fill the panels
// bind to it later.
class DevicePageView : public QWidget {
    Q_OBJECT
public:
    DevicePageView(const Skin& skin, CQuillonUSBDevice& device, QWidget* parent = nullptr);

    CQuillonUSBDevice& device() const { return m_device; }

    // Shows the device's function page (its tab checked, the others clear)
    // and refreshes what depends on the model.
    void refresh();
    // Shows the LEDs' current colours on their buttons.
    void showLedPreview();

    CDeviceKeyButtonUI* keyButton(int index) const;
    CDeviceKeyButtonUI* ledButton(int index) const;
    bool isBound() const { return m_bound; }

    // The operation tab options in tab order (1..9).
    static const std::array<const char*, kFunctionPageCount>& operationTabNames();

private:
    void selectOperationTab(FunctionPage page);
    void bindKeyButtons();
    void hideTabsOfKind();

    CQuillonUSBDevice& m_device;
    bool m_bound = false;
    bool m_ledsOnKeys = false; // the page has no LED buttons: keys show the LEDs
    std::vector<QPointer<CDeviceKeyButtonUI>> m_keys;
    std::vector<QPointer<CDeviceKeyButtonUI>> m_leds;
    std::vector<std::uint32_t> m_shownLedWords;
    QPointer<QStackedWidget> m_functionSwitch;
    QPointer<QStackedWidget> m_keyFunctionSwitch;
};

} // namespace vantorix::ui
