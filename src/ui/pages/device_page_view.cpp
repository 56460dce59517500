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
#include "ui/pages/skin_layout_name.h"

namespace vantorix::ui {
namespace {

constexpr std::array<const char*, 9> kOperationTabs = {
    "deng_Op_tab",       "key_Op_tab",  "macro_Op_tab",      "system_Op_tab", "cursor_Op_tab",
    "6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab", "screen_Op_tab",
};

// Operation tabs a kind does not offer, and those only the headset offers.
struct KindTabs {
    int kind;
    std::array<const char*, 4> hidden;
};

constexpr const char* kHeadsetOnlyTabs[] = {"6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab"};
constexpr const char* kKeyboardOnlyTab = "screen_Op_tab";

constexpr KindTabs kHiddenTabs[] = {
    {1, {"cursor_Op_tab", nullptr, nullptr, nullptr}},
    {2, {nullptr, nullptr, nullptr, nullptr}},
    {3, {"cursor_Op_tab", "macro_Op_tab", "system_Op_tab", "key_Op_tab"}},
    {4, {"cursor_Op_tab", "macro_Op_tab", "key_Op_tab", nullptr}},
    {5, {"cursor_Op_tab", "macro_Op_tab", "system_Op_tab", "key_Op_tab"}},
    {7, {"cursor_Op_tab", "macro_Op_tab", "system_Op_tab", "key_Op_tab"}},
};

constexpr int kKeyboardKind = 1;
constexpr int kHeadsetKind = 7;
constexpr int kKeyboardFirstTab = 9; // the screen
constexpr int kOtherFirstTab = 1;    // lighting

} // namespace

const std::array<const char*, 9>& DevicePageView::operationTabNames()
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
    const int kind = static_cast<int>(device.kind());
    const int firstTab = kind == kKeyboardKind ? kKeyboardFirstTab : kOtherFirstTab;
    selectOperationTab(firstTab);
    device.UpdateTip(firstTab);
    refresh();
}

void DevicePageView::bindKeyButtons()
{
    if (m_device.pageLayoutFile().empty()) {
        // A device without a page has no keys and no LEDs to show.
        m_device.setKeyCount(0);
        m_device.setLedCount(0);
    }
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
    const int kind = static_cast<int>(m_device.kind());
    for (const KindTabs& row : kHiddenTabs) {
        if (row.kind != kind)
            continue;
        for (const char* name : row.hidden)
            if (name)
                if (QWidget* tab = findControl(this, QLatin1String(name)))
                    tab->hide();
    }
    const bool headset = kind == kHeadsetKind;
    for (const char* name : kHeadsetOnlyTabs)
        if (QWidget* tab = findControl(this, QLatin1String(name)))
            tab->setVisible(headset);
    if (QWidget* screen = findControl(this, QLatin1String(kKeyboardOnlyTab)))
        screen->setVisible(kind == kKeyboardKind);
}

void DevicePageView::selectOperationTab(int tab)
{
    for (int k = 1; k <= static_cast<int>(kOperationTabs.size()); ++k) {
        auto* option = findControl<QAbstractButton>(this, QLatin1String(kOperationTabs[k - 1]));
        if (!option)
            continue;
        const QSignalBlocker quiet(option);
        option->setChecked(k == tab);
    }
}

void DevicePageView::refresh()
{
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
