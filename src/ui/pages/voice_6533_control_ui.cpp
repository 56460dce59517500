/*
 * Builds the headset's sound panel from the skin layout and ties each control to a write on the
 * page's queue, which later runs an operation on the headset's HeadsetSound. Control lookups go
 * through control(), which prefers this panel's own widgets and falls back to the whole page.
 * refresh() copies the model's view onto the controls with signals blocked and m_showing set, so
 * showing the model never queues writes. It then enables or disables each feature group and
 * reports notices. Save and rename answers come back through a shared atomic that the next refresh
 * reads.
 */
#include "voice_6533_control_ui.h"

#include <array>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include "audio/headset_sound.h"
#include "devices/quillon_za6533_device.h"
#include "ui/controls/magic_control_ui.h"
#include "ui/kit/checked_state.h"
#include "ui/kit/find_control.h"
#include "ui/kit/msg_wnd.h"
#include "ui/kit/skin.h"
#include "ui/pages/device_page_view.h"

namespace vantorix::ui {
namespace {

// Object names of the layout's controls; numbered ones get their number appended, so kEqOption
// plus 3 names the third equaliser type.
const QString kEqOption = QStringLiteral("6533_eq_option_");
const QString kBandSlider = QStringLiteral("6533_eq_hz_slider_");
const QString kBandValue = QStringLiteral("6533_eq_value_");
const QString kCustomLayout = QStringLiteral("custom_eq_option_layout");
const QString kCurveCombo = QStringLiteral("custom_eq_name_combo");
const QString kCurveName = QStringLiteral("custom_eq_name_edit");
const QString kSave = QStringLiteral("hs_EQ_btn_save");
const QString kRename = QStringLiteral("hs_EQ_btn_rename");
const QString kDelete = QStringLiteral("hs_EQ_btn_delete");
const QString kMicOption = QStringLiteral("6533_MicIn_option");
const QString kMicSlider = QStringLiteral("6533_MicIn_slider");
const QString kMicValue = QStringLiteral("6533_MicIn_value");
const QString kMonitorOption = QStringLiteral("6533_MicMoniter_option");
const QString kMonitorSlider = QStringLiteral("6533_MicMoniter_slider");
const QString kMonitorValue = QStringLiteral("6533_MicMoniter_value");
const QString kNoiseOption = QStringLiteral("6533_noise_option");
const QString kSurroundOption = QStringLiteral("virtual_surround_option");
const QString kMagicPanel = QStringLiteral("MagicControlItem");
const QString kMagicEnable = QStringLiteral("magic_enable_option");
const QString kMagicOptions = QStringLiteral("magic_option_layout");
const QString kMagicOption = QStringLiteral("magic_option_");
// Language keys of the message for a taken curve name and of the curve name edit's placeholder.
const QString kNameTakenKey = QStringLiteral("message_text_5");
const QString kCurveNameHintKey = QStringLiteral("custom_eq_name_edit_hint");

// Value of m_nameOutcome while no save or rename answer waits; it differs from the answers 0 and 1
// that showNotices acts on.
constexpr int kNoOutcome = 2;

// The controls each feature group enables, by SoundFeature.
const std::array<std::vector<QString>, kSoundFeatureCount> kFeatureControls = {{
    {QStringLiteral("voice_eq_options"), QStringLiteral("voice_eq_bands"), kCustomLayout},
    {kSurroundOption},
    {kNoiseOption},
    {kMicOption, kMicSlider, kMicValue},
    {kMonitorOption, kMonitorSlider, kMonitorValue},
    {kMagicEnable, kMagicOptions},
}};

// Why a feature is off, as a language key.
QString reasonKey(PropertySupport support)
{
    // An available feature has no reason, and the empty key makes reasonText return an empty tool
    // tip.
    switch (support) {
    case PropertySupport::Available: return {};
    case PropertySupport::NoEndpoint: return QStringLiteral("sound_unsupported_no_endpoint");
    case PropertySupport::NoServer: return QStringLiteral("sound_unsupported_no_server");
    case PropertySupport::NotOnThisServer: return QStringLiteral("sound_unsupported_server");
    }
    // Reached only for a value outside the listed enumerators.
    return {};
}

void setSliderQuietly(QSlider* slider, int value)
{
    // A slider the user is dragging is left alone, so a refresh does not pull the knob away. The
    // blocker keeps valueChanged from reaching the commit lambdas and queuing a write.
    if (!slider || slider->isSliderDown())
        return;
    const QSignalBlocker quiet(slider);
    slider->setValue(value);
}

void setLabel(QLabel* label, int value)
{
    // A name missing from the layout gives a null label, which is skipped.
    if (label)
        label->setText(QString::number(value));
}

} // namespace

// The page's device is used as a CQuillonZA6533Device through static_cast, so this panel belongs
// only on that device's page. The name outcome starts at kNoOutcome.
CVoice6533ControlUI::CVoice6533ControlUI(DevicePageView& page, const Skin& skin, QWidget* parent)
    : QWidget(parent)
    , m_page(page)
    , m_headset(static_cast<CQuillonZA6533Device&>(page.device()))
    , m_skin(skin)
    , m_nameOutcome(std::make_shared<std::atomic<int>>(kNoOutcome))
{
    // The layout fills the panel edge to edge. If loadLayout gives nothing, the panel stays empty
    // and every lookup falls back to the page.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (QWidget* content = skin.loadLayout(QString::fromLatin1(kLayoutFile), this))
        layout->addWidget(content);
    // Connecting after the layout is added lets control() find the panel's own widgets first.
    connectInput();
    // Reasons and hints are language texts: they are shown again.
    connect(&skin.texts(), &TextResources::languageChanged, this, [this] { m_page.refresh(); });
}

template <class T>
T* CVoice6533ControlUI::control(const QString& name) const
{
    // Own controls first (while the page builds this panel its placeholder
    // still holds controls of the same names); the voice effect panel and
    // the surround switch sit on other tabs of the page.
    if (T* own = findControl<T>(this, name))
        return own;
    // Falls back to the whole page; the result is null if neither holds the name.
    return findControl<T>(&m_page, name);
}

CMagicControlUI* CVoice6533ControlUI::magicPanel() const
{
    return control<CMagicControlUI>(kMagicPanel);
}

void CVoice6533ControlUI::run(Operation operation, std::string key)
{
    // Only the device pointer is captured, not this panel, because the operation runs later from
    // the page's write queue.
    CQuillonZA6533Device* headset = &m_headset;
    m_page.postWrite([headset, operation = std::move(operation)] { return operation(headset->sound()); },
                     std::move(key));
}

void CVoice6533ControlUI::runNamed(int (HeadsetSound::*operation)(const std::string&))
{
    auto* edit = control<QLineEdit>(kCurveName);
    // The name is trimmed. Without the edit, an empty name is sent.
    const std::string name = edit ? edit->text().trimmed().toStdString() : std::string();
    // The shared pointer keeps the atomic alive for the queued operation. Resetting it first means
    // a refresh that comes before the write runs reports nothing.
    std::shared_ptr<std::atomic<int>> outcome = m_nameOutcome;
    outcome->store(kNoOutcome);
    run([operation, name, outcome](HeadsetSound& sound) {
        // The answer (0, which showNotices reports as a taken name, or 1, which clears the edit)
        // is kept apart from the write's own result. The write itself always returns 1.
        outcome->store((sound.*operation)(name));
        return 1;
    });
}

void CVoice6533ControlUI::connectLevel(const QString& sliderName, const QString& valueName,
                                       int (HeadsetSound::*set)(int), const char* key)
{
    auto* slider = control<QSlider>(sliderName);
    if (!slider)
        return;
    // While the knob is dragged, only the number label follows it.
    connect(slider, &QSlider::sliderMoved, this, [this, valueName](int v) { setLabel(control<QLabel>(valueName), v); });
    // A level is written when the slider comes to rest, not at every step.
    const auto commit = [this, slider, valueName, set, key] {
        // Skips while refresh sets the slider, and skips during a drag, where valueChanged fires
        // at every step. The release then commits the final value once.
        if (m_showing || slider->isSliderDown())
            return;
        const int level = slider->value();
        setLabel(control<QLabel>(valueName), level);
        run([set, level](HeadsetSound& s) { return (s.*set)(level); }, key);
    };
    // valueChanged covers keyboard and click moves; sliderReleased covers the end of a drag, whose
    // steps were skipped above.
    connect(slider, &QSlider::valueChanged, this, commit);
    connect(slider, &QSlider::sliderReleased, this, commit);
}

void CVoice6533ControlUI::connectInput()
{
    // Equaliser types run from 1 to kCustomEqualiserType. Choosing the last one enables the custom
    // curve row, and any other type disables it.
    for (int n = 1; n <= kCustomEqualiserType; ++n)
        if (auto* option = control<QAbstractButton>(kEqOption + QString::number(n)))
            connect(option, &QAbstractButton::clicked, this, [this, n] {
                if (auto* custom = control(kCustomLayout))
                    custom->setEnabled(n == kCustomEqualiserType);
                run([n](HeadsetSound& s) { return s.SelectEqualiser(n); }, "eq-type");
            });
    for (int band = 0; band < kEqualiserBandCount; ++band) {
        auto* slider = control<QSlider>(kBandSlider + QString::number(band));
        if (!slider)
            continue;
        const QString value = kBandValue + QString::number(band);
        connect(slider, &QSlider::sliderMoved, this, [this, value](int v) { setLabel(control<QLabel>(value), v); });
        // Same commit rule as connectLevel: no write while refreshing or dragging.
        const auto commit = [this, slider, band, value] {
            if (m_showing || slider->isSliderDown())
                return;
            const int level = slider->value();
            setLabel(control<QLabel>(value), level);
            // Moving a band makes the curve the user's own.
            SetCheckedQuietly(control<QAbstractButton>(kEqOption + QString::number(kCustomEqualiserType)), true);
            if (auto* custom = control(kCustomLayout))
                custom->setEnabled(true);
            // Each band gets its own key, eq-band-0, eq-band-1 and so on.
            run([band, level](HeadsetSound& s) { return s.SetEqualiserBand(band, level); },
                "eq-band-" + std::to_string(band));
        };
        connect(slider, &QSlider::valueChanged, this, commit);
        connect(slider, &QSlider::sliderReleased, this, commit);
    }
    // activated fires only on the user's choice, not when showEqualiser sets the index. The row is
    // passed as the curve's number.
    if (auto* combo = control<QComboBox>(kCurveCombo))
        connect(combo, &QComboBox::activated, this,
                [this](int row) { run([row](HeadsetSound& s) { return s.ApplyCustomEqualiser(row); }, "eq-curve"); });
    if (auto* save = control<QAbstractButton>(kSave))
        connect(save, &QAbstractButton::clicked, this, [this] { runNamed(&HeadsetSound::SaveCustomEqualiser); });
    if (auto* rename = control<QAbstractButton>(kRename))
        connect(rename, &QAbstractButton::clicked, this, [this] { runNamed(&HeadsetSound::RenameCustomEqualiser); });
    // Delete takes no name, so it goes through run directly and leaves m_nameOutcome alone.
    if (auto* remove = control<QAbstractButton>(kDelete))
        connect(remove, &QAbstractButton::clicked, this,
                [this] { run([](HeadsetSound& s) { return s.DeleteCustomEqualiser(); }); });

    // The microphone and monitor switches ask the model to toggle rather than sending the button's
    // state; the next refresh shows what the model holds.
    if (auto* mic = control<QAbstractButton>(kMicOption))
        connect(mic, &QAbstractButton::clicked, this, [this] { run([](HeadsetSound& s) { return s.ToggleMicInput(); }); });
    if (auto* monitor = control<QAbstractButton>(kMonitorOption))
        connect(monitor, &QAbstractButton::clicked, this,
                [this] { run([](HeadsetSound& s) { return s.ToggleMicMonitor(); }); });
    connectLevel(kMicSlider, kMicValue, &HeadsetSound::SetMicInputLevel, "mic-level");
    connectLevel(kMonitorSlider, kMonitorValue, &HeadsetSound::SetMicMonitorLevel, "monitor-level");
    // Noise cancellation and surround send the button's new checked state.
    if (auto* noise = control<QAbstractButton>(kNoiseOption))
        connect(noise, &QAbstractButton::clicked, this,
                [this](bool on) { run([on](HeadsetSound& s) { return s.SetNoiseCancellation(on); }); });
    if (auto* surround = control<QAbstractButton>(kSurroundOption))
        connect(surround, &QAbstractButton::clicked, this,
                [this](bool on) { run([on](HeadsetSound& s) { return s.SetSurround(on); }); });

    // The enable state is read from the voice effect panel, not from the clicked signal. Without
    // that panel, the voice effect is turned off.
    if (auto* enable = control<QAbstractButton>(kMagicEnable))
        connect(enable, &QAbstractButton::clicked, this, [this] {
            CMagicControlUI* magic = magicPanel();
            const bool on = magic && magic->IsMagicEnabled();
            if (magic)
                magic->SetMagicEnabled(on);
            run([on](HeadsetSound& s) { return s.SetMagicVoice(on); });
        });
    // Voice types are numbered from 1 to HeadsetSound::kMagicVoiceTypes and all share one key.
    for (int n = 1; n <= HeadsetSound::kMagicVoiceTypes; ++n)
        if (auto* option = control<QAbstractButton>(kMagicOption + QString::number(n)))
            connect(option, &QAbstractButton::clicked, this,
                    [this, n] { run([n](HeadsetSound& s) { return s.SetMagicVoiceType(n); }, "magic-type"); });
}

void CVoice6533ControlUI::refresh()
{
    // A busy queue skips the whole refresh, so showNotices is not reached either.
    if (m_page.writes().busy())
        return;
    // m_showing makes the commit lambdas return if any control signal still fires while values are
    // set.
    m_showing = true;
    const SoundView& view = m_headset.sound().view();
    showEqualiser();
    // The switches show on when the microphone or the monitor is not muted.
    SetCheckedQuietly(control<QAbstractButton>(kMicOption), !view.micMuted);
    setSliderQuietly(control<QSlider>(kMicSlider), view.settings.micInValue);
    setLabel(control<QLabel>(kMicValue), view.settings.micInValue);
    SetCheckedQuietly(control<QAbstractButton>(kMonitorOption), !view.monitorMuted);
    setSliderQuietly(control<QSlider>(kMonitorSlider), view.settings.micMonitorValue);
    setLabel(control<QLabel>(kMonitorValue), view.settings.micMonitorValue);
    SetCheckedQuietly(control<QAbstractButton>(kNoiseOption), view.noiseCancellation);
    SetCheckedQuietly(control<QAbstractButton>(kSurroundOption), view.surround);
    if (CMagicControlUI* magic = magicPanel()) {
        magic->SetMagicEnabled(view.settings.magicEnable != 0);
        magic->SetMagicOption(view.settings.magicType);
    }
    showSupport();
    // The placeholder is set on every refresh, so a language change, which refreshes the page,
    // shows it in the new language.
    if (auto* edit = control<QLineEdit>(kCurveName))
        edit->setPlaceholderText(m_skin.texts().text(kCurveNameHintKey));
    // m_showing is cleared before the notices. The boxes themselves wait for tellLater's timer.
    m_showing = false;
    showNotices();
}

void CVoice6533ControlUI::showEqualiser()
{
    const SoundView& view = m_headset.sound().view();
    const int type = view.settings.eqType;
    // Only the option equal to eqType is checked; a type outside 1 to kCustomEqualiserType leaves
    // all unchecked.
    for (int n = 1; n <= kCustomEqualiserType; ++n)
        SetCheckedQuietly(control<QAbstractButton>(kEqOption + QString::number(n)), n == type);
    for (int band = 0; band < kEqualiserBandCount; ++band) {
        setSliderQuietly(control<QSlider>(kBandSlider + QString::number(band)), view.bands[band]);
        setLabel(control<QLabel>(kBandValue + QString::number(band)), view.bands[band]);
    }
    if (auto* combo = control<QComboBox>(kCurveCombo)) {
        const QSignalBlocker quiet(combo);
        QStringList names;
        for (const std::string& name : view.curveNames)
            names << QString::fromStdString(name);
        QStringList shown;
        for (int i = 0; i < combo->count(); ++i)
            shown << combo->itemText(i);
        // The items are rebuilt only when the names differ. For example, names A,B against shown
        // A,B keep the combo as it is.
        if (shown != names) {
            combo->clear();
            for (const QString& name : names)
                combo->addItem(name, name);
        }
        // selectedCurve is used as a row; -1 leaves the combo with no current item.
        combo->setCurrentIndex(view.selectedCurve);
    }
}

QString CVoice6533ControlUI::reasonText(PropertySupport support) const
{
    const QString key = reasonKey(support);
    return key.isEmpty() ? QString() : m_skin.texts().text(key);
}

void CVoice6533ControlUI::showSupport()
{
    const SoundView& view = m_headset.sound().view();
    // Each SoundFeature indexes both view.support and kFeatureControls, so both must list the
    // features in the same order.
    for (std::size_t f = 0; f < kSoundFeatureCount; ++f) {
        const PropertySupport support = view.support[f];
        const bool available = support == PropertySupport::Available;
        const QString reason = reasonText(support);
        for (const QString& name : kFeatureControls[f]) {
            QWidget* widget = control(name);
            if (!widget)
                continue;
            bool enabled = available;
            // The curve row is for the user's own curves; the voices follow their switch.
            if (name == kCustomLayout)
                enabled = available && view.customShown();
            else if (name == kMagicOptions)
                enabled = available && view.settings.magicEnable != 0;
            widget->setEnabled(enabled);
            // An available feature gets an empty tool tip, which clears any earlier reason.
            widget->setToolTip(reason);
        }
    }
}

void CVoice6533ControlUI::showNotices()
{
    for (const std::string& key : m_headset.sound().takeNotices())
        tellLater(QString::fromStdString(key));
    // exchange reads and resets in one step, so an answer stored by the queued operation is
    // reported once; kNoOutcome reports nothing.
    const int outcome = m_nameOutcome->exchange(kNoOutcome);
    if (outcome == 0)
        tellLater(kNameTakenKey);
    else if (outcome == 1)
        if (auto* edit = control<QLineEdit>(kCurveName))
            edit->clear();
}

void CVoice6533ControlUI::tellLater(const QString& key)
{
    // A zero-delay timer opens the box from the event loop after refresh has returned. This keeps
    // the modal box from running while the caller holds the model.
    QTimer::singleShot(0, this, [this, key] {
        // Without a DPI callback the box assumes 96. Without a message owner, the panel's top
        // window owns it.
        const int dpi = m_page.context().windowDpi ? m_page.context().windowDpi() : 96;
        QWidget* owner = m_page.context().messageOwner ? m_page.context().messageOwner : window();
        ShowMessageBox(owner, key, MessageButtons::Notice, dpi);
    });
}

} // namespace vantorix::ui
