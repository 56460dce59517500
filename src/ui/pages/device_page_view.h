#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "devices/device_light_binding.h"
#include "devices/function_page.h"
#include "devices/quillon_usb_device.h"
#include "lighting/light_editor.h"
#include "ui/pages/device_write_queue.h"
#include "ui/pages/key_set_control_ui.h"
#include "ui/pages/light_control_ui.h"

class QAbstractButton;
class QStackedWidget;

namespace vantorix::ui {

class CDeviceKeyButtonUI;
class KeyboardScreenView;
class KeyboardSettingsView;
class MouseSettingsPanel;
class CShootControlUI;
class CMacroControlUI;
class CVoice6533ControlUI;
class Skin;

// What a page needs from the window it is shown in.
struct PageContext {
    ScreenSize screen;                   // the primary screen, for the settings records that carry it
    QWidget* messageOwner = nullptr;     // failures are told in a box centred on it
    std::function<int()> windowDpi;      // the boxes' DPI
    std::function<void(const LightChange&)> sameMode; // the current effect to every device
};

// A device's page: the device picture with its key and LED buttons, the
// profile bar with its operation tabs, and the function panels. It shows the
// device model: the model tells it (through the device list's observer) when
// to read it again. What the user changes on its panels goes to the device
// through the page's write queue, off the UI thread; a write that fails is
// told to the user.
class DevicePageView : public QWidget {
    Q_OBJECT
public:
    DevicePageView(const Skin& skin, CQuillonUSBDevice& device, QWidget* parent = nullptr);
    ~DevicePageView() override;

    CQuillonUSBDevice& device() const { return m_device; }

    // Shows the device's function page (its tab checked, the others clear)
    // and refreshes what depends on the model.
    void refresh();
    // A refresh waits for the device's work to let go of the profile data.
    bool refreshPending() const { return m_refreshPending; }
    // Shows the LEDs' current colours on their buttons.
    void showLedPreview();

    CDeviceKeyButtonUI* keyButton(int index) const;
    CDeviceKeyButtonUI* ledButton(int index) const;
    bool isBound() const { return m_bound; }

    // The lighting panel and its model.
    LightEditor& lightEditor() { return m_lightEditor; }
    CLightControlUI* lightPanel() const { return m_lightPanel; }
    MouseSettingsPanel* mouseSettings() const { return m_mouseSettings.get(); }
    CShootControlUI* shootControl() const { return m_shoot; }
    KeyboardSettingsView* keyboardSettings() const { return m_keyboardSettings.get(); }
    // A keyboard's Screen tab (disabled while the keyboard shows no screen).
    KeyboardScreenView* keyboardScreen() const { return m_keyboardScreen.get(); }
    // The key assignment editor of a keyboard or mouse page; null elsewhere.
    CKeySetControlUI* keySetControl() const { return m_keySet; }
    // The macro editor of a keyboard or mouse page; null elsewhere.
    CMacroControlUI* macroControl() const { return m_macros; }
    // The sound panel of a headset page; null elsewhere.
    CVoice6533ControlUI* voiceControl() const { return m_voice; }
    DeviceWriteQueue& writes() { return *m_writes; }

    void setContext(PageContext context) { m_context = std::move(context); }
    const PageContext& context() const { return m_context; }
    // Two or more devices are shown: the panel may offer the same-mode button.
    void setSyncAvailable(bool available);

    // Runs a lighting change on the device: SameMode here, the device steps
    // on the write queue.
    void runLightChange(const LightChange& change);
    // Queues a device write; a result other than 1 shows the failure message.
    // Jobs with the same non-empty key replace each other while waiting.
    void postWrite(DeviceWriteQueue::Job job, std::string key = {});
    // A key clicked on the lighting page of a keyboard: the key takes the
    // panel's colour in the custom colour group.
    void lightKeyClicked(int key);

    // The operation tab options in tab order (1..9).
    static const std::array<const char*, kFunctionPageCount>& operationTabNames();

private:
    void selectOperationTab(FunctionPage page);
    void bindKeyButtons();
    void hideTabsOfKind();
    // Hides the device picture on the pages that have no use for it.
    void showDevicePicture(FunctionPage page);
    void buildLightPanel(const Skin& skin);
    void buildKeySetControl(const Skin& skin);
    void buildMacroControl(const Skin& skin);
    void buildVoiceControl(const Skin& skin);
    void showLighting();
    void refreshLater();
    void writeFinished(int result);

    CQuillonUSBDevice& m_device;
    bool m_bound = false;
    bool m_ledsOnKeys = false; // the page has no LED buttons: keys show the LEDs
    std::vector<QPointer<CDeviceKeyButtonUI>> m_keys;
    std::vector<QPointer<CDeviceKeyButtonUI>> m_leds;
    std::vector<std::uint32_t> m_shownLedWords;
    QPointer<QStackedWidget> m_functionSwitch;
    QPointer<QStackedWidget> m_keyFunctionSwitch;

    PageContext m_context;
    LightEditor m_lightEditor;
    LightPanelLists m_lightLists;
    QPointer<CLightControlUI> m_lightPanel;
    std::unique_ptr<MouseSettingsPanel> m_mouseSettings;
    CShootControlUI* m_shoot = nullptr; // a child object of the page
    std::unique_ptr<KeyboardSettingsView> m_keyboardSettings;
    std::unique_ptr<KeyboardScreenView> m_keyboardScreen;
    QPointer<CKeySetControlUI> m_keySet;
    CMacroControlUI* m_macros = nullptr; // a child of the page
    CVoice6533ControlUI* m_voice = nullptr; // a child of the page
    bool m_telling = false; // a failure box is open
    bool m_refreshPending = false;
    std::optional<FunctionPage> m_shownPage; // whose tabs the page shows
    // Last: it goes first, so no write is running while the rest goes.
    std::unique_ptr<DeviceWriteQueue> m_writes;
};

} // namespace vantorix::ui
