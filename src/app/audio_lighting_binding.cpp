#include "audio_lighting_binding.h"

#include <vector>

#include <QDBusConnection>
#include <QEvent>
#include <QLabel>
#include <QSlider>
#include <QTimer>

#include "app/main_wnd.h"
#include "devices/device_manager.h"
#include "devices/quillon_usb_device.h"
#include "lighting/light_panel_layout.h"
#include "lighting/lighting_tables.h"
#include "platform/folders.h"
#include "ui/controls/audio_record_ui.h"
#include "ui/kit/find_control.h"
#include "ui/kit/skin.h"
#include "ui/kit/text_resources.h"
#include "ui/pages/device_list_view.h"
#include "ui/pages/device_page_view.h"
#include "ui/windows/music_wnd.h"

namespace vantorix::app {
namespace {

namespace ac = audio_capture;

// The colour sliders of the window and the command each one sends.
struct SliderCommand {
    const char* slider;
    const char* label;
    const char* format; // the label's text, %1 the slider's value
    ac::Command command;
};
constexpr SliderCommand kSliderCommands[] = {
    {"R_light_slider", "R_light_label", "R %1", ac::Command::SetRed},
    {"G_light_slider", "G_light_label", "G %1", ac::Command::SetGreen},
    {"B_light_slider", "B_light_label", "B %1", ac::Command::SetBlue},
};

// The audio effect row of a lighting panel, shown while its device shows an
// audio effect.
constexpr char kAudioEffectRow[] = "light_combo_AudiomodeSelectLayout";

// Where the window tells the user how the companion is doing.
const QString kStatusLabel = QStringLiteral("audio_capture_status");

bool showsAudioEffect(const CQuillonUSBDevice& device)
{
    return ApplyModeLayout({}, device.objectKind(), device.lightSetting().selectItem).audioModeShown;
}

bool attached(const CQuillonUSBDevice& device)
{
    return device.channel().isOpen();
}

} // namespace

AudioLightingBinding::AudioLightingBinding(CMainWnd& window, DeviceManager& devices, Options options)
    : QObject(&window),
      m_window(window),
      m_devices(devices),
      m_document(options.userFile.empty() ? UserDataFolder() / AudioDocument::kFileName : options.userFile,
                 options.defaultFile.empty() ? DefaultDataFolder() / AudioDocument::kFileName : options.defaultFile),
      m_link(std::make_unique<AudioCaptureLink>(QDBusConnection::sessionBus(), options.companion))
{
    connect(m_link.get(), &AudioCaptureLink::spectrum, this, &AudioLightingBinding::takeSpectrum);
    connect(m_link.get(), &AudioCaptureLink::levels, this, &AudioLightingBinding::takeLevels);
    connect(m_link.get(), &AudioCaptureLink::stateChanged, this, &AudioLightingBinding::showState);
    if (ui::Skin* skin = ui::Skin::current())
        connect(&skin->texts(), &ui::TextResources::languageChanged, this,
                [this] { showState(m_link->state()); });
    window.setEditorHandler(EditorArea::AudioLighting,
                            [this](const ui::Notification& n, int number) { onNotification(n, number); });
    // A device that shows an audio effect needs the companion, whether the
    // user just chose the effect or the device came with it: its panel then
    // shows the audio effect row, on the current page or a hidden one.
    connect(&window.deviceList(), &ui::DeviceListView::deviceAdded, this, [this](int item) {
        const auto& items = m_devices.items();
        if (item < 0 || static_cast<std::size_t>(item) >= items.size())
            return;
        if (ui::DevicePageView* page = m_window.deviceList().pageOf(items[static_cast<std::size_t>(item)].device))
            if (QWidget* row = ui::findControl(page, QString::fromLatin1(kAudioEffectRow))) {
                row->installEventFilter(this);
                if (row->isVisibleTo(page))
                    lightingChanged();
            }
    });
    m_document.LoadAudioDocument();
    m_link->sendStyleColour(styleColourBlock(m_document.styles()));
}

bool AudioLightingBinding::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShowToParent)
        lightingChanged();
    return QObject::eventFilter(watched, event);
}

AudioLightingBinding::~AudioLightingBinding() = default;

void AudioLightingBinding::onNotification(const ui::Notification& n, int)
{
    if (n.type == QLatin1String(ui::notify::kClick) && n.senderName == QLatin1String("music_setting_btn")) {
        openStyleDialog();
        return;
    }
    if (n.type == QLatin1String(ui::notify::kValueChanged)) {
        for (const SliderCommand& row : kSliderCommands)
            if (n.senderName == QLatin1String(row.slider)) {
                auto* slider = qobject_cast<QSlider*>(n.sender);
                if (!slider)
                    return;
                // The label beside this slider: every device page has its own.
                for (QObject* around = slider->parent(); around; around = around->parent())
                    if (auto* label = around->findChild<QLabel*>(QLatin1String(row.label))) {
                        label->setText(QString::fromLatin1(row.format).arg(slider->value()));
                        break;
                    }
                m_link->sendCommand(row.command, slider->value());
            }
        return;
    }
    // The panel stores the audio setting itself; the effect may have become
    // an audio one.
    lightingChanged();
}

void AudioLightingBinding::openStyleDialog()
{
    const std::optional<AudioStyleSet> edited =
        ui::OpenStyleDialog(&m_window, m_document.styles(), m_window.windowDpi());
    if (!edited)
        return;
    m_link->sendStyleColour(styleColourBlock(*edited));
    m_document.WriteAudioStyleSet(*edited);
}

void AudioLightingBinding::contactCompanion()
{
    m_link->contact(anyDeviceOnAudioEffect());
}

void AudioLightingBinding::lightingChanged()
{
    // The panel's own handler and the window's notification both see the
    // change; look once the panel has stored it.
    if (m_checkPending)
        return;
    m_checkPending = true;
    QTimer::singleShot(0, this, [this] {
        m_checkPending = false;
        if (anyDeviceOnAudioEffect() && m_link->state() != AudioCaptureLink::State::Running)
            m_link->contact(true);
    });
}

void AudioLightingBinding::stopCompanion()
{
    m_link->stop();
}

void AudioLightingBinding::restoreDefaults()
{
    m_document.RestoreAudioDefaults();
    m_link->sendStyleColour(styleColourBlock(m_document.styles()));
}

bool AudioLightingBinding::anyDeviceOnAudioEffect() const
{
    for (const CQuillonUSBDevice* device : m_devices.devices())
        if (attached(*device) && showsAudioEffect(*device))
            return true;
    return false;
}

CQuillonUSBDevice* AudioLightingBinding::firstAttachedKeyboard() const
{
    for (CQuillonUSBDevice* device : m_devices.devices())
        if (device->objectKind() == DeviceKind::Keyboard && attached(*device))
            return device;
    return nullptr;
}

void AudioLightingBinding::takeSpectrum(const QList<int>& levels)
{
    if (CQuillonUSBDevice* keyboard = firstAttachedKeyboard())
        keyboard->FeedAudioSpectrum(levels.data(), static_cast<int>(levels.size()));
    // The displays are only looked for while someone can see them.
    if (!m_window.isVisible())
        return;
    for (ui::CAudioRecordUI* display : m_window.findChildren<ui::CAudioRecordUI*>())
        if (display->isVisible())
            display->setValues(std::span<const int>(levels.data(), static_cast<std::size_t>(levels.size())));
}

void AudioLightingBinding::takeLevels(const QList<int>& bands)
{
    if (CQuillonUSBDevice* keyboard = firstAttachedKeyboard())
        keyboard->FeedAudioLevels(bands.data(), static_cast<int>(bands.size()));
    const std::span<const int> levels(bands.data(), static_cast<std::size_t>(bands.size()));
    // Only the LED words change here (atomic); each device's frame timer
    // sends them on its own work queue.
    for (CQuillonUSBDevice* device : m_devices.devices()) {
        if (!attached(*device) || !showsAudioEffect(*device))
            continue;
        const LightSetting setting = device->lightSetting();
        const std::uint8_t brightness = kBrightnessLevels[std::min<std::size_t>(setting.light, kBrightnessLevels.size() - 1)];
        m_renderers[device].render(device->GetAudioLightSetting(), levels, brightness, device->leds());
    }
}

void AudioLightingBinding::showState(AudioCaptureLink::State state)
{
    const ui::Skin* skin = ui::Skin::current();
    const QString key = QLatin1String(AudioCaptureLink::textKey(state));
    const QString text = key.isEmpty() || !skin ? QString() : skin->texts().text(key);
    for (QLabel* label : m_window.findChildren<QLabel*>(kStatusLabel)) {
        label->setText(text);
        label->setVisible(!text.isEmpty());
        // Without levels to show, the notice takes the level display's place,
        // so the panel keeps its height.
        if (QWidget* levels = label->parentWidget()->findChild<QWidget*>(QStringLiteral("audio_record")))
            levels->setVisible(text.isEmpty());
    }
}

} // namespace vantorix::app
