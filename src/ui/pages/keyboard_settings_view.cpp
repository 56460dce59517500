/*
 * Binds the keyboard page's settings tab to the keyboard model. The constructor looks up the tab's
 * controls by object name, wires their signals to change(), and fills them with refresh().
 * change() writes one setting into a copy of the model's system words and hands the copy back to
 * the model. It also updates the delay label and the repeat test field when a repeat value moves,
 * and queues a device write only for settings that are not kept in the profile alone. refresh()
 * and showTexts() go the other way, from model to controls, and m_showing plus signal blockers
 * keep those updates from coming back through change().
 */
#include "keyboard_settings_view.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

#include "devices/quillon_keyboard_device.h"
#include "ui/kit/find_control.h"
#include "ui/kit/qt_timer_service.h"
#include "ui/kit/skin.h"
#include "ui/pages/device_page_view.h"
#include "ui/pages/key_repeat_field.h"
#include "ui/pages/key_tool_tips.h"

namespace vantorix::ui {

namespace {

using Setting = KeyboardSetting;

// The on/off settings and their options.
struct FlagControl {
    const char* name;
    Setting setting;
};
// Each entry's button sends 1 or 0 for its setting when toggled, and refresh() checks it whenever
// the stored setting is nonzero.
constexpr FlagControl kFlags[] = {
    {"winlockflag_option", Setting::WinLock},
    {"wflag_option", Setting::WLock},
    {"6flag_option", Setting::SixKey},
};

// The polling rate options have no button at or past this count, so refresh() shows any such
// stored value as option 0.
constexpr int kPollingRates = 4;   // "polling_rate_option_" 0..3
constexpr int kFirstDelayMs = 250; // "repeat_delay_check_" n waits 250 + 250 n ms
// For example, delay index 3 shows 250 + 250 × 3 = 1000 ms in the delay label.
constexpr int kDelayStepMs = 250;

// Object names under the page; a control the layout lacks stays null and the steps that use it are
// skipped.
const QString kPollingPrefix = QStringLiteral("polling_rate_option_");
const QString kDelayPrefix = QStringLiteral("repeat_delay_check_");
const QString kRateSlider = QStringLiteral("repeat_rate_slider");
const QString kDelayLabel = QStringLiteral("repeat_delay_time_label1");
const QString kTestField = QStringLiteral("repeat_input_richedit");
const QString kResetButton = QStringLiteral("reset_repeat_btn");
// Language keys for the delay label's leading text and for the test field's tool tip and
// placeholder.
const QString kDelayTextKey = QStringLiteral("Repeat_Delay_Time");
const QString kTestFieldTipKey = QStringLiteral("Repeat_input_text");

// All settings record writes of the tab replace one another while waiting:
// each carries the whole record.
const std::string kWriteKey = "keyboard:settings";

// Builds the option's object name by appending the index, so kDelayPrefix with 2 names
// repeat_delay_check_2; the result is null when no such button exists.
QAbstractButton* option(const QObject* root, const QString& prefix, int n)
{
    return findControl<QAbstractButton>(root, prefix + QString::number(n));
}

// Checks the button without emitting toggled, so a value shown from the model does not reach
// change(); a null button is ignored.
void setChecked(QAbstractButton* button, bool checked)
{
    if (!button)
        return;
    const QSignalBlocker quiet(button);
    button->setChecked(checked);
}

} // namespace

// The slider's range and tracking are set before connectInput() connects it, and refresh() runs
// last to fill every control from the model.
KeyboardSettingsView::KeyboardSettingsView(DevicePageView& page, const Skin& skin, TimerService* timers)
    : m_page(page), m_keyboard(static_cast<CQuillonKeyboardDevice&>(page.device())), m_skin(skin)
{
    // Without injected timers the view makes its own Qt-based service; m_ownTimers is declared
    // before m_repeatField, so the repeat field is destroyed first and the service outlives it.
    if (!timers) {
        m_ownTimers = std::make_unique<QtTimerService>();
        timers = m_ownTimers.get();
    }
    m_rateSlider = findControl<QSlider>(&page, kRateSlider);
    m_delayLabel = findControl<QLabel>(&page, kDelayLabel);
    m_testField = findControl<QLineEdit>(&page, kTestField);
    if (m_rateSlider) {
        // The slider spans the repeat field's rate bounds, so a slider value is stored unchanged
        // as the Repeat setting.
        m_rateSlider->setRange(KeyRepeatField::kSlowestRate, KeyRepeatField::kFastestRate);
        // A drag saves the profile once, where it ends, not at every step.
        m_rateSlider->setTracking(false);
    }
    m_repeatField = std::make_unique<KeyRepeatField>(m_testField, *timers);
    connectInput();
    // The delay label and the tool tips are made of language texts.
    connect(&skin.texts(), &TextResources::languageChanged, this, &KeyboardSettingsView::showTexts);
    refresh();
}

KeyboardSettingsView::~KeyboardSettingsView() = default;

// Connects each control that exists: flag buttons pass 1 or 0, option groups pass the index of the
// option turned on, the slider passes its value, and the reset button goes to resetRepeat().
void KeyboardSettingsView::connectInput()
{
    for (const FlagControl& flag : kFlags)
        if (auto* button = findControl<QAbstractButton>(&m_page, QLatin1String(flag.name)))
            connect(button, &QAbstractButton::toggled, this,
                    [this, setting = flag.setting](bool on) { change(setting, on ? 1 : 0); });
    for (int n = 0; n < kPollingRates; ++n)
        if (QAbstractButton* button = option(&m_page, kPollingPrefix, n))
            connect(button, &QAbstractButton::toggled, this, [this, n](bool on) {
                // A toggled(false) from an option being turned off is dropped, so only the newly
                // chosen index is stored.
                if (on)
                    change(Setting::PollingRate, n);
            });
    for (int n = 0; n < KeyRepeatField::kDelayCount; ++n)
        if (QAbstractButton* button = option(&m_page, kDelayPrefix, n))
            connect(button, &QAbstractButton::toggled, this, [this, n](bool on) {
                if (on)
                    change(Setting::RepeatDelay, n);
            });
    if (m_rateSlider)
        connect(m_rateSlider, &QSlider::valueChanged, this, [this](int value) { change(Setting::Repeat, value); });
    if (auto* reset = findControl<QAbstractButton>(&m_page, kResetButton))
        connect(reset, &QAbstractButton::clicked, this, &KeyboardSettingsView::resetRepeat);
}

// Drops updates made by refresh() and values equal to the model's, so re-checking an already
// chosen option writes nothing. Choosing delay option 2 stores 2, relabels the delay to 750 ms,
// and gives the test field the model's rate and delay 2. Settings kept only in the profile stop
// before the device write.
void KeyboardSettingsView::change(Setting setting, int value)
{
    if (m_showing)
        return;
    const SystemWords words = m_keyboard.systemWords();
    if (keyboardSettingValue(words, setting) == value)
        return;
    // The model saves the profile; the record is written after, off the UI thread.
    m_keyboard.SetSystemWords(withKeyboardSetting(words, setting, value));
    if (setting == Setting::RepeatDelay)
        showRepeatDelay(value);
    if (setting == Setting::Repeat || setting == Setting::RepeatDelay) {
        // Reads the model back rather than reusing value, so the field gets both repeat values
        // exactly as the model stored them.
        const SystemWords now = m_keyboard.systemWords();
        m_repeatField->setRepeat(keyboardSettingValue(now, Setting::Repeat),
                                 keyboardSettingValue(now, Setting::RepeatDelay));
    }
    if (keptIn(setting) == KeptIn::Profile)
        return;
    // The queued job captures only the device, which the page holds, not the view.
    CQuillonKeyboardDevice* keyboard = &m_keyboard;
    m_page.postWrite([keyboard] { return keyboard->WriteDeviceSettings(0, 0, 1, 0, 0); }, kWriteKey);
}

// After the model resets the repeat settings, everything is shown again, and the test field is
// emptied with it.
void KeyboardSettingsView::resetRepeat()
{
    m_keyboard.ResetRepeat();
    refresh();
}

// m_showing stays set for the whole pass, so any toggled signal that reaches change() is dropped
// there.
void KeyboardSettingsView::refresh()
{
    m_showing = true;
    const SystemWords words = m_keyboard.systemWords();
    for (const FlagControl& flag : kFlags)
        setChecked(findControl<QAbstractButton>(&m_page, QLatin1String(flag.name)),
                   keyboardSettingValue(words, flag.setting) != 0);
    if (m_rateSlider) {
        const QSignalBlocker quiet(m_rateSlider);
        m_rateSlider->setValue(keyboardSettingValue(words, Setting::Repeat));
    }
    const int delay = keyboardSettingValue(words, Setting::RepeatDelay);
    // Only the option equal to the stored delay is checked; a delay outside 0 to kDelayCount − 1
    // leaves every option cleared.
    for (int n = 0; n < KeyRepeatField::kDelayCount; ++n)
        setChecked(option(&m_page, kDelayPrefix, n), n == delay);
    showRepeatDelay(delay);
    m_repeatField->setRepeat(keyboardSettingValue(words, Setting::Repeat), delay);
    if (m_testField)
        m_testField->clear();
    // A rate the tab has no option for shows the first.
    int polling = keyboardSettingValue(words, Setting::PollingRate);
    // For example, a stored 4 or 5 checks option 0, while 3 checks option 3.
    if (polling >= kPollingRates)
        polling = 0;
    for (int n = 0; n < kPollingRates; ++n)
        setChecked(option(&m_page, kPollingPrefix, n), n == polling);
    showTexts();
    m_showing = false;
}

// The label reads the language text for kDelayTextKey followed by the milliseconds; index 1 gives
// that text then "500ms". It is set as finished text, not as a key.
void KeyboardSettingsView::showRepeatDelay(int delayIndex)
{
    if (!m_delayLabel)
        return;
    const int milliseconds = kFirstDelayMs + kDelayStepMs * delayIndex;
    m_skin.texts().setText(m_delayLabel, m_skin.texts().text(kDelayTextKey) + QString::number(milliseconds) + "ms",
                           TextIs::Finished);
}

// Rebuilds everything made of language texts when the language changes and at the end of
// refresh(); the delay comes from the model, not from the checked option.
void KeyboardSettingsView::showTexts()
{
    showRepeatDelay(keyboardSettingValue(m_keyboard.systemWords(), Setting::RepeatDelay));
    if (m_testField) {
        const QString tip = m_skin.texts().text(kTestFieldTipKey);
        m_testField->setToolTip(tip);
        m_testField->setPlaceholderText(tip);
    }
    showKeyboardKeyToolTips(m_page, m_keyboard, m_skin.texts());
}

} // namespace vantorix::ui
