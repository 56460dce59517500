/*
 * Shows a mouse's DPI stages, polling rate, pointer and scroll settings and key assignments on a
 * device page, and turns the user's input into writes. Controls are found on the page by name, a
 * prefix plus a stage or row number. refresh copies the model into the controls with m_showing
 * set, so the signals this raises fail the handlers' user() check and are not written back.
 * Handlers that pass that check go through change, which posts a closure to the page's write
 * queue. The closure applies the value, saves the profile and, unless the value is profile-only,
 * writes the mouse.
 */
#include "mouse_settings_panel.h"

#include <algorithm>

#include <QAbstractButton>
#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "devices/quillon_mouse_device.h"
#include "ui/controls/device_key_button_ui.h"
#include "ui/kit/checked_state.h"
#include "ui/kit/find_control.h"
#include "ui/kit/skin.h"
#include "ui/pages/device_page_view.h"
#include "ui/pages/key_tool_tips.h"
#include "ui/windows/color_select_wnd.h"

namespace vantorix::ui {
namespace {

// A key list row: a button whose texts are labels in its layout, and whose
// size follows them.
class KeyRowButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    // The row's size comes from its layout, that is from the two labels, so long button or
    // assignment names widen the row instead of being clipped.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QPushButton::sizeHint(); }
    QSize minimumSizeHint() const override
    {
        return layout() ? layout()->minimumSize() : QPushButton::minimumSizeHint();
    }
};

// Each prefix takes a number: stage 2's slider is "DPI_slider_2". The names without a trailing
// underscore are looked up whole.
const QString kStageSlider = QStringLiteral("DPI_slider_");
const QString kStageEdit = QStringLiteral("DPI_edit_");
const QString kStageEnable = QStringLiteral("DPI_enable_check_");
const QString kStageSelect = QStringLiteral("DPI_select_check_");
const QString kStageColour = QStringLiteral("DPI_color_option_");
const QString kPollingRate = QStringLiteral("polling_rate_option_");
const QString kPointerSpeed = QStringLiteral("pointer_speed_slider");
const QString kDoubleClick = QStringLiteral("double_click_slider");
const QString kScrollSpeed = QStringLiteral("scroll_speed_slider");
const QString kPrecision = QStringLiteral("pointer_precision_check");
const QString kScrollsPage = QStringLiteral("scrolls_page_check");
const QString kKeyList = QStringLiteral("device_setkeyinfo_list");
const QString kKeyRow = QStringLiteral("device_setkeyinfo_row_");
const QString kKeyRowTitle = QStringLiteral("device_setkeyinfo_title_");
const QString kKeyRowName = QStringLiteral("device_setkeyinfo_name_");

QString swatchStyle(const QColor& colour)
{
    // QColor::name() gives "#rrggbb", so this rule always carries the colour as six hex digits.
    return QStringLiteral("background: %1; border: 1px solid #2f3542; border-radius: 4px;").arg(colour.name());
}

} // namespace

MouseSettingsPanel::MouseSettingsPanel(DevicePageView& page, const Skin& skin)
    : m_page(page), m_mouse(static_cast<CQuillonMouseDevice&>(page.device())), m_skin(skin)
{
    // Handlers are connected before the first refresh; m_showing keeps that refresh's value
    // changes from being written.
    connectInput();
    // The button names are language texts: the page is shown again (when
    // the model can be read) in the new language.
    connect(&skin.texts(), &TextResources::languageChanged, this, [this] { m_page.refresh(); });
    refresh();
}

template <class T>
T* MouseSettingsPanel::control(const QString& prefix, int number) const
{
    // A negative number means the prefix is the whole object name, as the single pointer controls
    // use.
    return findControl<T>(&m_page, number < 0 ? prefix : prefix + QString::number(number));
}

void MouseSettingsPanel::change(std::function<void(CQuillonMouseDevice&)> apply, Write write, std::string key)
{
    // The closure runs later on the write queue, so it takes the mouse by pointer and the screen
    // size as it is now, not when the write runs.
    CQuillonMouseDevice* mouse = &m_mouse;
    const ScreenSize screen = m_page.context().screen;
    m_page.postWrite(
        [mouse, apply = std::move(apply), write, screen] {
            apply(*mouse);
            mouse->SaveProfile();
            // The pointer values live in the profile only; the mouse is not told.
            if (write == Write::ProfileOnly)
                return 1;
            // For Write::ProfileOnly the closure returns 1 without reaching the device; otherwise
            // the device write's result is what the queue gets.
            return mouse->WriteDeviceSettings(0, 0, 1, screen.width, screen.height);
        },
        std::move(key));
}

int MouseSettingsPanel::positionOfSlider(int stage) const
{
    auto* slider = control<QSlider>(kStageSlider, stage);
    // A missing slider counts as position 0.
    return slider ? slider->value() : 0;
}

void MouseSettingsPanel::showStageDpi(int stage, int position)
{
    if (auto* edit = control<QLineEdit>(kStageEdit, stage))
        edit->setText(QString::number(m_mouse.stageDpi(position)));
}

void MouseSettingsPanel::showStageEnabled(int stage, bool on)
{
    // The stage's values follow its box; the boxes stay in the user's reach.
    for (const QString& prefix : {kStageSlider, kStageEdit, kStageColour})
        if (auto* widget = control<QWidget>(prefix, stage))
            widget->setEnabled(on);
}

void MouseSettingsPanel::connectInput()
{
    // False while refresh or stage selection is setting controls itself, so those changes are not
    // treated as user input.
    const auto user = [this] { return !m_showing; };
    for (int n = 0; n < kStages; ++n) {
        if (auto* slider = control<QSlider>(kStageSlider, n)) {
            // During a drag only the edit follows; nothing is written.
            connect(slider, &QSlider::sliderMoved, this, [this, n](int position) { showStageDpi(n, position); });
            // A stage is written when the slider comes to rest, not at every
            // step of a drag.
            const auto commit = [this, user, n, slider] {
                // valueChanged also fires at every step of a drag, while the slider is down; those
                // steps are skipped, and sliderReleased commits the final position. Keyboard and
                // page steps fire with the slider up and are written at once.
                if (!user() || slider->isSliderDown())
                    return;
                const int position = slider->value();
                showStageDpi(n, position);
                change([n, position](CQuillonMouseDevice& m) { m.setStagePosition(n, static_cast<std::uint16_t>(position)); },
                       Write::Record, "stage-position-" + std::to_string(n));
            };
            connect(slider, &QSlider::valueChanged, this, commit);
            connect(slider, &QSlider::sliderReleased, this, commit);
        }
        if (auto* edit = control<QLineEdit>(kStageEdit, n))
            connect(edit, &QLineEdit::editingFinished, this, [this, user, n, edit] {
                if (!user())
                    return;
                // The model turns the typed DPI into a slider position. Blocking the slider's
                // signals keeps setValue from committing the same position a second time through
                // valueChanged.
                const int position = m_mouse.stagePositionOfText(edit->text().toStdString());
                if (auto* slider = control<QSlider>(kStageSlider, n)) {
                    const QSignalBlocker quiet(slider);
                    slider->setValue(position);
                }
                showStageDpi(n, position);
                change([n, position](CQuillonMouseDevice& m) { m.setStagePosition(n, static_cast<std::uint16_t>(position)); },
                       Write::Record, "stage-position-" + std::to_string(n));
            });
        if (auto* box = control<QAbstractButton>(kStageEnable, n))
            connect(box, &QAbstractButton::clicked, this, [this, user, n](bool on) {
                if (!user())
                    return;
                // The count is taken after the click. With stages 0 and 2 on, unchecking 0 leaves
                // enabled == 1 and last == box 2, which is then greyed out so it cannot be
                // unchecked too.
                showStageEnabled(n, on);
                // The last enabled stage cannot be switched off.
                int enabled = 0;
                QAbstractButton* last = nullptr;
                for (int i = 0; i < kStages; ++i)
                    if (auto* other = control<QAbstractButton>(kStageEnable, i); other && other->isChecked()) {
                        ++enabled;
                        last = other;
                    }
                if (enabled == 1 && last)
                    last->setEnabled(false);
                // An empty key is passed for enable changes, while the other stage writes pass a
                // named key.
                change([n, on](CQuillonMouseDevice& m) { m.setStageEnabled(n, on); }, Write::Record, {});
            });
        if (auto* swatch = control<QAbstractButton>(kStageColour, n))
            connect(swatch, &QAbstractButton::clicked, this, [this, user, n] {
                if (user())
                    chooseStageColour(n);
            });
        if (auto* box = control<QAbstractButton>(kStageSelect, n))
            connect(box, &QAbstractButton::clicked, this, [this, user, n] {
                if (!user())
                    return;
                // Every slider's position is read before the write, so the posted closure sets the
                // active stage and also writes all stage positions as the sliders show them now.
                std::array<int, kStages> positions{};
                for (int i = 0; i < kStages; ++i)
                    positions[i] = positionOfSlider(i);
                // The other select boxes are unchecked here, under m_showing. The chosen stage's
                // enable box is greyed so the active stage cannot be switched off, and the others
                // become usable again.
                m_showing = true;
                for (int i = 0; i < kStages; ++i) {
                    SetCheckedQuietly(control<QAbstractButton>(kStageSelect, i), i == n);
                    if (auto* enable = control<QAbstractButton>(kStageEnable, i))
                        enable->setEnabled(i != n);
                }
                m_showing = false;
                change(
                    [n, positions](CQuillonMouseDevice& m) {
                        m.setActiveStage(n);
                        for (int i = 0; i < kStages; ++i)
                            m.setStagePosition(i, static_cast<std::uint16_t>(positions[i]));
                    },
                    Write::Record, "stage-select");
            });
    }
    for (int n = 0; n < kPollingRates; ++n)
        if (auto* option = control<QAbstractButton>(kPollingRate, n))
            connect(option, &QAbstractButton::clicked, this, [this, user, n] {
                // Option n is written as rate index n, the same index showPointer checks.
                if (user())
                    change([n](CQuillonMouseDevice& m) { m.setPollingRate(n); }, Write::Record, "polling-rate");
            });

    // Same rest rule as the stage sliders, but these values are profile-only: saved, never sent to
    // the mouse.
    const auto onSlider = [this, user](const QString& name, void (*apply)(CQuillonMouseDevice&, int), const char* key) {
        auto* slider = control<QSlider>(name);
        if (!slider)
            return;
        const auto commit = [this, user, slider, apply, key] {
            if (!user() || slider->isSliderDown())
                return;
            const int value = slider->value();
            change([apply, value](CQuillonMouseDevice& m) { apply(m, value); }, Write::ProfileOnly, key);
        };
        connect(slider, &QSlider::valueChanged, this, commit);
        connect(slider, &QSlider::sliderReleased, this, commit);
    };
    onSlider(kPointerSpeed, [](CQuillonMouseDevice& m, int v) { m.setPointerSpeed(v); }, "pointer-speed");
    onSlider(kDoubleClick, [](CQuillonMouseDevice& m, int v) { m.setDoubleClickTime(v); }, "double-click");
    // Setting the wheel lines by hand leaves page scrolling.
    onSlider(kScrollSpeed, [](CQuillonMouseDevice& m, int v) { m.setScrolling(false, v); }, "scrolling");
    // A user change to the wheel lines quietly unchecks page scrolling, matching
    // setScrolling(false, v) in the commit above.
    if (auto* slider = control<QSlider>(kScrollSpeed))
        connect(slider, &QSlider::valueChanged, this, [this, user] {
            if (user())
                SetCheckedQuietly(control<QAbstractButton>(kScrollsPage), false);
        });
    if (auto* box = control<QAbstractButton>(kPrecision))
        connect(box, &QAbstractButton::clicked, this, [this, user](bool on) {
            if (user())
                change([on](CQuillonMouseDevice& m) { m.setPointerPrecision(on); }, Write::ProfileOnly, "precision");
        });
    if (auto* box = control<QAbstractButton>(kScrollsPage))
        connect(box, &QAbstractButton::clicked, this, [this, user](bool on) {
            if (!user())
                return;
            auto* slider = control<QSlider>(kScrollSpeed);
            // The page-scroll write carries the slider's lines, or 0 when there is no slider.
            const int lines = slider ? slider->value() : 0;
            change([on, lines](CQuillonMouseDevice& m) { m.setScrolling(on, lines); }, Write::ProfileOnly, "scrolling");
        });
}

void MouseSettingsPanel::refresh()
{
    // While the write queue reports busy, the controls are left as they are and nothing is read
    // from the model.
    if (m_page.writes().busy())
        return;
    // The previous flag is restored rather than cleared, so a refresh inside another quiet section
    // keeps that section quiet.
    const bool wasShowing = m_showing;
    m_showing = true;
    showStages();
    showPointer();
    showKeys();
    m_showing = wasShowing;
}

void MouseSettingsPanel::chooseStageColour(int stage)
{
    auto* swatch = control<QWidget>(kStageColour, stage);
    if (!swatch)
        return;
    // The colour the swatch shows: the model may be busy with a write.
    const QColor current = m_stageColours[stage];
    // 96 is used when the page gives no way to read the window's DPI.
    const int dpi = m_page.context().windowDpi ? m_page.context().windowDpi() : 96;
    // The window runs modally: the page may go meanwhile (its mouse unplugged).
    QPointer<MouseSettingsPanel> alive(this);
    // Both the panel and the swatch are checked after the modal window closes. An empty result
    // (nothing chosen) also leaves everything unchanged.
    QPointer<QWidget> aliveSwatch(swatch);
    const std::optional<quint32> chosen = ChooseColour(&m_page, current.rgb(), dpi);
    if (!chosen || !alive || !aliveSwatch)
        return;
    const QColor colour = QColor::fromRgb(*chosen);
    // The cached colour is updated before the write is queued, so the next chooser opens at it
    // even before the write runs.
    m_stageColours[stage] = colour;
    aliveSwatch->setStyleSheet(swatchStyle(colour));
    // QColor's components are 0–255, so they fit the byte-sized arguments exactly.
    const auto red = static_cast<std::uint8_t>(colour.red());
    const auto green = static_cast<std::uint8_t>(colour.green());
    const auto blue = static_cast<std::uint8_t>(colour.blue());
    change([stage, red, green, blue](CQuillonMouseDevice& m) { m.setStageColour(stage, red, green, blue); },
           Write::Record, "stage-colour-" + std::to_string(stage));
}

QWidget* MouseSettingsPanel::keyRow(QWidget* list, int row)
{
    // Rows are made once and found again by name, so later refreshes reuse them.
    if (auto* existing = control<QWidget>(kKeyRow, row))
        return existing;
    if (!list->layout())
        new QVBoxLayout(list);
    // A row is a button: it picks its mouse button for the key editor, and
    // stays checked while that button is the one edited.
    auto* widget = new KeyRowButton(list);
    widget->setObjectName(kKeyRow + QString::number(row));
    widget->setProperty("buttonRole", QStringLiteral("keyRow"));
    widget->setCheckable(true);
    widget->setAutoExclusive(true);
    widget->setMinimumHeight(kKeyRowHeight);
    // New rows start hidden and disabled; showKeys decides whether they show.
    widget->hide();
    widget->setEnabled(false);
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(12);
    auto* title = new QLabel(widget);
    title->setObjectName(kKeyRowTitle + QString::number(row));
    // The labels let mouse events through, so clicks anywhere on the row reach the button.
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* name = new QLabel(widget);
    name->setObjectName(kKeyRowName + QString::number(row));
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(title);
    layout->addStretch(1);
    layout->addWidget(name);
    connect(widget, &QPushButton::clicked, this, [this, row] {
        if (CDeviceKeyButtonUI* button = m_page.keyButton(row))
            button->click();
    });
    if (CDeviceKeyButtonUI* button = m_page.keyButton(row))
        connect(button, &QAbstractButton::clicked, widget, [widget] { widget->setChecked(true); });
    list->layout()->addWidget(widget);
    return widget;
}

void MouseSettingsPanel::showKeys()
{
    const std::vector<KeyAssignmentEntry> keys = m_mouse.keyList();
    const std::vector<std::string> noMacros;
    // With no macro names from the model, an empty list is used in their place.
    const std::vector<std::string>& macros = m_mouse.macroNames() ? *m_mouse.macroNames() : noMacros;
    auto* list = control<QWidget>(kKeyList);
    // Rows never go past the mouse's logical button count, whatever the key list holds.
    const int count = static_cast<int>(std::min(keys.size(), CQuillonMouseDevice::kLogicalButtonCount));
    for (int n = 0; n < count; ++n) {
        const MouseButtonName name = mouseButtonName(static_cast<std::size_t>(n), keys[n].assignment, macros,
                                                     m_skin.texts());
        CDeviceKeyButtonUI* button = m_page.keyButton(n);
        // An assignment without a name leaves the button's tip as it was.
        if (button && !name.assigned.isEmpty())
            button->setToolTip(keyToolTipText(name.title, name.assigned));
        // Without a list control only the tooltips are updated.
        if (!list)
            continue;
        QWidget* row = keyRow(list, n);
        auto* title = control<QLabel>(kKeyRowTitle, n);
        auto* assigned = control<QLabel>(kKeyRowName, n);
        title->setText(name.title);
        assigned->setText(name.assigned);
        // A row is shown while its button is.
        const bool shown = button && !button->isHidden();
        // A row follows its key button: hidden or missing button, hidden and disabled row.
        row->setVisible(shown);
        row->setEnabled(shown);
    }
    // Rows of buttons the list no longer has.
    for (int n = count;; ++n) {
        QWidget* row = control<QWidget>(kKeyRow, n);
        if (!row)
            break;
        row->hide();
        row->setEnabled(false);
    }
}

void MouseSettingsPanel::showStages()
{
    const DpiScale& scale = m_mouse.dpiScale();
    const std::vector<DpiStage> stages = m_mouse.dpiStages();
    const int active = m_mouse.activeStage();
    for (int n = 0; n < kStages; ++n) {
        // Stages the model does not report are shown as a default DpiStage.
        const bool present = n < static_cast<int>(stages.size());
        const DpiStage stage = present ? stages[n] : DpiStage{};
        if (auto* slider = control<QSlider>(kStageSlider, n)) {
            // The stage's dpiX is the slider position here, on a range of 0 to the scale's highest
            // position. These setValue calls are not blocked; m_showing keeps the commit handler
            // from writing them.
            slider->setRange(0, scale.highestPosition);
            slider->setValue(stage.dpiX);
        }
        showStageEnabled(n, stage.active != 0);
        showStageDpi(n, stage.dpiX);
        if (auto* enable = control<QAbstractButton>(kStageEnable, n)) {
            SetCheckedQuietly(enable, stage.active != 0);
            // The active stage cannot be switched off.
            enable->setEnabled(n != active);
        }
        SetCheckedQuietly(control<QAbstractButton>(kStageSelect, n), n == active);
        // Cached for the colour chooser, which opens at this colour instead of asking the model.
        m_stageColours[n] = QColor(stage.red, stage.green, stage.blue);
        if (auto* swatch = control<QWidget>(kStageColour, n))
            swatch->setStyleSheet(swatchStyle(m_stageColours[n]));
    }
}

void MouseSettingsPanel::showPointer()
{
    const int rate = m_mouse.pollingRate();
    for (int n = 0; n < kPollingRates; ++n)
        SetCheckedQuietly(control<QAbstractButton>(kPollingRate, n), n == (rate >= 0 && rate < kPollingRates ? rate : 0));
    const auto setSlider = [this](const QString& name, int value) {
        if (auto* slider = control<QSlider>(name)) {
            // Blocking signals here keeps these sliders' commit handlers and the scroll slider's
            // uncheck of page scrolling from running at all.
            const QSignalBlocker quiet(slider);
            slider->setValue(value);
        }
    };
    setSlider(kPointerSpeed, m_mouse.pointerSpeed());
    setSlider(kDoubleClick, m_mouse.doubleClickTime());
    setSlider(kScrollSpeed, m_mouse.wheelLines());
    SetCheckedQuietly(control<QAbstractButton>(kPrecision), m_mouse.pointerPrecision());
    SetCheckedQuietly(control<QAbstractButton>(kScrollsPage), m_mouse.scrollsPage());
}

} // namespace vantorix::ui
