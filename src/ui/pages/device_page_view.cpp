#include "device_page_view.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <mutex>

#include <QAbstractButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "devices/device_keys.h"
#include "devices/quillon_keyboard_device.h"
#include "devices/quillon_usb_device.h"
#include "ui/controls/device_key_button_ui.h"
#include "ui/controls/select_panel_ui.h"
#include "ui/kit/find_control.h"
#include "ui/kit/msg_wnd.h"
#include "ui/kit/notify_routes.h"
#include "ui/kit/skin.h"
#include "ui/pages/device_kind_view.h"
#include "ui/pages/key_set_control_ui.h"
#include "ui/pages/light_control_ui.h"
#include "ui/pages/macro_control_ui.h"
#include "ui/pages/key_tool_tips.h"
#include "ui/pages/keyboard_screen_view.h"
#include "ui/pages/keyboard_settings_view.h"
#include "ui/pages/mouse_settings_panel.h"
#include "ui/pages/shoot_control_ui.h"
#include "ui/pages/skin_layout_name.h"
#include "ui/pages/voice_6533_control_ui.h"

namespace vantorix::ui {
namespace {

// Operation tab k (1..9) shows function page k.
constexpr std::array<const char*, kFunctionPageCount> kOperationTabs = {
    "deng_Op_tab",       "key_Op_tab",  "macro_Op_tab",      "system_Op_tab", "cursor_Op_tab",
    "6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab", "screen_Op_tab",
};

// The page's place for its lighting panel.
const QString kLightPanelSlot = QStringLiteral("LightControlItem");
// The page's place for its key assignment editor.
const QString kKeySetSlot = QStringLiteral("KeySetControlItem");
const QString kMacroSlot = QStringLiteral("MacroControlItem");
const QString kVoiceSlot = QStringLiteral("Voice6533ControlItem");
// How soon the page looks again when the device's work held the profile data.
constexpr std::chrono::milliseconds kModelBusyRetry{30};
// Told when a write to the device failed.
const QString kWriteFailedKey = QStringLiteral("message_text_7");

// A key per kind of change, so that a waiting change is replaced by a newer
// one of the same kind (the newer carries the whole setting).
std::string writeKey(const LightChange& change)
{
    std::string key = "light:";
    for (LightStep step : change.steps)
        key += static_cast<char>('a' + static_cast<int>(step));
    return key;
}

// Pages that use no key of the device picture and need its room: the macro
// editor's two columns beside the mouse; the macro list, the keyboard's
// settings and the drawing window under the keyboard.
struct PictureRoom {
    const char* picture;
    FunctionPage page;
};
constexpr PictureRoom kPictureHidden[] = {
    {"mouse_picture_column", FunctionPage::Macros},
    {"keyboard_device_key_light", FunctionPage::Macros},
    {"keyboard_device_key_light", FunctionPage::System},
    {"keyboard_device_key_light", FunctionPage::Screen},
};

} // namespace

void DevicePageView::showDevicePicture(FunctionPage page)
{
    for (const char* name : {"mouse_picture_column", "keyboard_device_key_light"}) {
        QWidget* picture = findControl(this, QLatin1String(name));
        if (!picture)
            continue;
        bool hidden = false;
        for (const PictureRoom& room : kPictureHidden)
            hidden = hidden || (room.page == page && qstrcmp(room.picture, name) == 0);
        picture->setVisible(!hidden);
    }
}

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
    m_writes = std::make_unique<DeviceWriteQueue>(device.work(), device.modelLock());
    connect(m_writes.get(), &DeviceWriteQueue::jobFinished, this, &DevicePageView::writeFinished);
    connect(m_writes.get(), &DeviceWriteQueue::busyChanged, this, [this](bool busy) {
        // Busy while the device is being written; what it holds afterwards
        // is shown again.
        setProperty("busy", busy);
        if (busy) {
            setCursor(Qt::BusyCursor);
            return;
        }
        unsetCursor();
        std::unique_lock model(m_device.modelLock(), std::try_to_lock);
        if (!model.owns_lock()) {
            refreshLater();
            return;
        }
        showLighting();
        if (m_mouseSettings)
            m_mouseSettings->refresh();
        if (m_voice)
            m_voice->refresh();
    });
    bindKeyButtons();
    hideTabsOfKind();
    buildLightPanel(skin);
    installLightingToolTips(*this, skin.texts());
    if (device.objectKind() == DeviceKind::Mouse)
        m_mouseSettings = std::make_unique<MouseSettingsPanel>(*this, skin);
    if (device.objectKind() == DeviceKind::Mouse && findControl(this, QStringLiteral("ShootControlItem")))
        m_shoot = new CShootControlUI(*this, skin);
    if (device.objectKind() == DeviceKind::Keyboard) {
        m_keyboardSettings = std::make_unique<KeyboardSettingsView>(*this, skin);
        m_keyboardScreen = std::make_unique<KeyboardScreenView>(*this, skin);
    }
    buildKeySetControl(skin);
    buildMacroControl(skin);
    buildVoiceControl(skin);
    // The page shows the model as it is; the model opens on the first page.
    refresh();
}

DevicePageView::~DevicePageView()
{
    // The panel is a child and outlives the editor member: let go first.
    if (m_lightPanel)
        m_lightPanel->bind(nullptr, {});
    m_writes.reset();
}

void DevicePageView::buildLightPanel(const Skin& skin)
{
    QWidget* slot = findControl(this, kLightPanelSlot);
    if (!slot || !slot->parentWidget())
        return;
    QWidget* parent = slot->parentWidget();
    m_lightPanel = new CLightControlUI(skin, parent);
    if (parent->layout())
        delete parent->layout()->replaceWidget(slot, m_lightPanel);
    delete slot;
    m_lightPanel->setObjectName(kLightPanelSlot);
    showLighting();
    m_lightPanel->bind(&m_lightEditor, [this](const LightChange& change) { runLightChange(change); });
}

void DevicePageView::buildMacroControl(const Skin& skin)
{
    if (!keyPageOf(m_device.objectKind()))
        return;
    QWidget* slot = findControl(this, kMacroSlot);
    if (!slot || !slot->parentWidget())
        return;
    QWidget* parent = slot->parentWidget();
    m_macros = new CMacroControlUI(*this, skin, parent);
    if (parent->layout())
        delete parent->layout()->replaceWidget(slot, m_macros);
    delete slot;
    m_macros->setObjectName(kMacroSlot);
}

void DevicePageView::buildVoiceControl(const Skin& skin)
{
    if (m_device.objectKind() != DeviceKind::Headset)
        return;
    QWidget* slot = findControl(this, kVoiceSlot);
    if (!slot || !slot->parentWidget())
        return;
    QWidget* parent = slot->parentWidget();
    m_voice = new CVoice6533ControlUI(*this, skin, parent);
    if (parent->layout())
        delete parent->layout()->replaceWidget(slot, m_voice);
    delete slot;
    m_voice->setObjectName(kVoiceSlot);
}

void DevicePageView::buildKeySetControl(const Skin& skin)
{
    if (!keyPageOf(m_device.objectKind()))
        return;
    QWidget* slot = findControl(this, kKeySetSlot);
    if (!slot || !slot->parentWidget())
        return;
    QWidget* parent = slot->parentWidget();
    m_keySet = new CKeySetControlUI(*this, skin, parent);
    if (parent->layout())
        delete parent->layout()->replaceWidget(slot, m_keySet);
    delete slot;
    m_keySet->setObjectName(kKeySetSlot);
}

void DevicePageView::refreshLater()
{
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QTimer::singleShot(kModelBusyRetry, this, [this] {
        m_refreshPending = false;
        refresh();
    });
}

void DevicePageView::showLighting()
{
    std::unique_lock model(m_device.modelLock(), std::try_to_lock);
    if (!model.owns_lock()) {
        refreshLater();
        return;
    }
    // While writes are queued the editor holds what the user chose and the
    // device is still catching up: it is read again once they are done.
    if (m_writes && m_writes->busy())
        return;
    m_lightLists = lightPanelListsOf(m_device);
    fillLightEditor(m_lightEditor, m_device, m_lightLists);
}

void DevicePageView::setSyncAvailable(bool available)
{
    m_lightEditor.SetSyncAvailable(available);
}

void DevicePageView::runLightChange(const LightChange& change)
{
    if (change.empty())
        return;
    std::vector<LightStep> deviceSteps;
    bool sameMode = false;
    for (LightStep step : change.steps) {
        if (step == LightStep::SameMode)
            sameMode = true;
        else
            deviceSteps.push_back(step);
    }
    if (sameMode && m_context.sameMode)
        m_context.sameMode(change);
    if (deviceSteps.empty())
        return;
    LightChange onDevice = change;
    onDevice.steps = std::move(deviceSteps);
    CQuillonUSBDevice* device = &m_device;
    const ScreenSize screen = m_context.screen;
    postWrite([device, onDevice, screen] { return runLightSteps(*device, onDevice, screen); }, writeKey(onDevice));
}

void DevicePageView::postWrite(DeviceWriteQueue::Job job, std::string key)
{
    m_writes->post(std::move(job), std::move(key));
}

void DevicePageView::lightKeyClicked(int key)
{
    if (m_device.objectKind() != DeviceKind::Keyboard)
        return;
    auto* keyboard = static_cast<CQuillonKeyboardDevice*>(&m_device);
    postWrite([keyboard, key] {
        // Nothing written (another mode, no group shown) is not a failure.
        const int result = keyboard->SetKeyCustomColour(key);
        return result == 0 ? 1 : result;
    });
}

void DevicePageView::writeFinished(int result)
{
    // One box at a time: a burst of failed writes is one failure to the user.
    if (result == 1 || m_telling)
        return;
    m_telling = true;
    const int dpi = m_context.windowDpi ? m_context.windowDpi() : 96;
    ShowMessageBox(m_context.messageOwner ? m_context.messageOwner : window(), kWriteFailedKey,
                   MessageButtons::Notice, dpi);
    m_telling = false;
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
    // While the device's work changes the profile data, the page is shown
    // again a moment later instead of waiting for it.
    std::unique_lock model(m_device.modelLock(), std::try_to_lock);
    if (!model.owns_lock()) {
        refreshLater();
        return;
    }
    // The tabs move when the function page changes, not on every refresh:
    // a panel the user opened within the page (the mouse's recoil patterns)
    // stays open while the device's work comes back.
    const FunctionPage page = m_device.GetFunctionPage();
    if (m_shownPage != page) {
        m_shownPage = page;
        selectOperationTab(page);
        const FunctionTabs tabs = m_device.functionTabs();
        if (m_functionSwitch && tabs.functionTab < m_functionSwitch->count())
            m_functionSwitch->setCurrentIndex(tabs.functionTab);
        showDevicePicture(page);
        if (m_keyFunctionSwitch && tabs.keyFunctionTab != kTabUnchanged
            && tabs.keyFunctionTab < m_keyFunctionSwitch->count())
            m_keyFunctionSwitch->setCurrentIndex(tabs.keyFunctionTab);
    }
    showLighting();
    if (m_mouseSettings)
        m_mouseSettings->refresh();
    if (m_keyboardSettings)
        m_keyboardSettings->refresh();
    if (m_keySet)
        m_keySet->refresh();
    if (m_voice)
        m_voice->refresh();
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
