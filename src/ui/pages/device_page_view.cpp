#include "device_page_view.h"

#include <algorithm>
#include <array>

#include <QAbstractButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "devices/quillon_usb_device.h"
#include "ui/controls/device_key_button_ui.h"
#include "ui/controls/select_panel_ui.h"
#include "ui/kit/find_control.h"
#include "ui/kit/notify_routes.h"
#include "ui/kit/skin.h"
#include "ui/pages/device_kind_view.h"
#include "ui/pages/skin_layout_name.h"

namespace vantorix::ui {
namespace {

// Operation tab k (1..9) shows function page k.
constexpr std::array<const char*, kFunctionPageCount> kOperationTabs = {
    "deng_Op_tab",       "key_Op_tab",  "macro_Op_tab",      "system_Op_tab", "cursor_Op_tab",
    "6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab", "screen_Op_tab",
};

} // namespace

const std::array<const char*, kFunctionPageCount>& DevicePageView::operationTabNames()
{
    return kOperationTabs;
}

DevicePageView::DevicePageView(const Skin& skin, CQuillonUSBDevice& device, QWidget* parent)
    : QWidget(parent), m_device(device)
{
    setObjectName(QStringLiteral("device_page_%1").arg(device.itemIndex()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* content = nullptr;
    if (!device.pageLayoutFile().empty())
        content = skin.loadLayout(SkinLayoutName(device.pageLayoutFile()), this);
    if (content)
        layout->addWidget(content);
    m_functionSwitch = findControl<QStackedWidget>(this, QStringLiteral("device_function_switch"));
    m_keyFunctionSwitch = findControl<QStackedWidget>(this, QStringLiteral("device_key_function_switch"));
    bindKeyButtons();
    hideTabsOfKind();
    // The page shows the model as it is; the model opens on the first page.
    refresh();
}

void DevicePageView::bindKeyButtons()
{
    auto* panel = findChild<CSelectPanelUI*>();
    if (!panel)
        return;
    m_bound = true;
    m_keys.assign(m_device.keyCount(), nullptr);
    m_leds.assign(m_device.ledCount(), nullptr);
    for (CDeviceKeyButtonUI* button : panel->findChildren<CDeviceKeyButtonUI*>()) {
        const auto numbered = splitNumberedName(button->objectName());
        if (!numbered || numbered->number < 0)
            continue;
        const auto index = static_cast<std::size_t>(numbered->number);
        if (numbered->prefix == QLatin1String("key_") && index < m_keys.size()) {
            m_keys[index] = button;
        } else if (numbered->prefix == QLatin1String("light_") && index < m_leds.size()) {
            m_leds[index] = button;
            button->setLightOverlay(true);
        }
    }
    // A keyboard's LEDs are its keys: without LED buttons of its own the
    // page shows each LED on the key at the same position.
    const bool noLedButtons = std::none_of(m_leds.begin(), m_leds.end(), [](const auto& b) { return !b.isNull(); });
    m_ledsOnKeys = noLedButtons;
    if (noLedButtons)
        for (std::size_t i = 0; i < m_leds.size() && i < m_keys.size(); ++i)
            m_leds[i] = m_keys[i];
    m_shownLedWords.assign(m_leds.size(), 0xFFFFFFFFu);
}

void DevicePageView::hideTabsOfKind()
{
    const DeviceKindView& view = DeviceKindViewFor(m_device.objectKind());
    for (int k = 1; k <= kFunctionPageCount; ++k)
        if (QWidget* tab = findControl(this, QLatin1String(kOperationTabs[k - 1])))
            tab->setVisible(view.offers(static_cast<FunctionPage>(k)));
}

void DevicePageView::selectOperationTab(FunctionPage page)
{
    for (int k = 1; k <= kFunctionPageCount; ++k) {
        auto* option = findControl<QAbstractButton>(this, QLatin1String(kOperationTabs[k - 1]));
        if (!option)
            continue;
        const QSignalBlocker quiet(option);
        option->setChecked(static_cast<FunctionPage>(k) == page);
    }
}

void DevicePageView::refresh()
{
    selectOperationTab(m_device.GetFunctionPage());
    const FunctionTabs tabs = m_device.functionTabs();
    if (m_functionSwitch && tabs.functionTab < m_functionSwitch->count())
        m_functionSwitch->setCurrentIndex(tabs.functionTab);
    if (m_keyFunctionSwitch && tabs.keyFunctionTab != kTabUnchanged
        && tabs.keyFunctionTab < m_keyFunctionSwitch->count())
        m_keyFunctionSwitch->setCurrentIndex(tabs.keyFunctionTab);
    showLedPreview();
}

void DevicePageView::showLedPreview()
{
    for (std::size_t i = 0; i < m_leds.size(); ++i) {
        CDeviceKeyButtonUI* button = m_leds[i];
        if (!button)
            continue;
        const std::uint32_t word = m_device.GetLedColour(static_cast<int>(i));
        if (word == m_shownLedWords[i])
            continue;
        m_shownLedWords[i] = word;
        const LedColour led = unpackLedColour(word);
        const QColor colour(scaleByBrightness(led.red, led.brightness), scaleByBrightness(led.green, led.brightness),
                            scaleByBrightness(led.blue, led.brightness));
        const bool lit = led.brightness != 0 && colour != Qt::black;
        button->setLedColour(lit ? colour : QColor());
        // A key lights up only while its LED is on.
        if (m_ledsOnKeys)
            button->setLightOverlay(lit);
    }
}

CDeviceKeyButtonUI* DevicePageView::keyButton(int index) const
{
    return index >= 0 && index < static_cast<int>(m_keys.size()) ? m_keys[index].data() : nullptr;
}

CDeviceKeyButtonUI* DevicePageView::ledButton(int index) const
{
    return index >= 0 && index < static_cast<int>(m_leds.size()) ? m_leds[index].data() : nullptr;
}

} // namespace vantorix::ui
