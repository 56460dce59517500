#include "mouse_settings_panel.h"

#include <QAbstractButton>
#include <QColor>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

#include "devices/quillon_mouse_device.h"
#include "ui/kit/checked_state.h"
#include "ui/kit/find_control.h"
#include "ui/pages/device_page_view.h"

namespace vantorix::ui {
namespace {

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

} // namespace

MouseSettingsPanel::MouseSettingsPanel(DevicePageView& page)
    : m_page(page), m_mouse(static_cast<CQuillonMouseDevice&>(page.device()))
{
    connectInput();
    refresh();
}

template <class T>
T* MouseSettingsPanel::control(const QString& prefix, int number) const
{
    return findControl<T>(&m_page, number < 0 ? prefix : prefix + QString::number(number));
}

void MouseSettingsPanel::change(std::function<void(CQuillonMouseDevice&)> apply, Write write, std::string key)
{
    CQuillonMouseDevice* mouse = &m_mouse;
    const ScreenSize screen = m_page.context().screen;
    m_page.postWrite(
        [mouse, apply = std::move(apply), write, screen] {
            apply(*mouse);
            mouse->SaveProfile();
            // The pointer values live in the profile only; the mouse is not told.
            if (write == Write::ProfileOnly)
                return 1;
            return mouse->WriteDeviceSettings(0, 0, 1, screen.width, screen.height);
        },
        std::move(key));
}

int MouseSettingsPanel::positionOfSlider(int stage) const
{
    auto* slider = control<QSlider>(kStageSlider, stage);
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
    const auto user = [this] { return !m_showing; };
    for (int n = 0; n < kStages; ++n) {
        if (auto* slider = control<QSlider>(kStageSlider, n)) {
            connect(slider, &QSlider::sliderMoved, this, [this, n](int position) { showStageDpi(n, position); });
            // A stage is written when the slider comes to rest, not at every
            // step of a drag.
            const auto commit = [this, user, n, slider] {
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
                change([n, on](CQuillonMouseDevice& m) { m.setStageEnabled(n, on); }, Write::Record, {});
            });
        if (auto* box = control<QAbstractButton>(kStageSelect, n))
            connect(box, &QAbstractButton::clicked, this, [this, user, n] {
                if (!user())
                    return;
                std::array<int, kStages> positions{};
                for (int i = 0; i < kStages; ++i)
                    positions[i] = positionOfSlider(i);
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
                if (user())
                    change([n](CQuillonMouseDevice& m) { m.setPollingRate(n); }, Write::Record, "polling-rate");
            });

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
            const int lines = slider ? slider->value() : 0;
            change([on, lines](CQuillonMouseDevice& m) { m.setScrolling(on, lines); }, Write::ProfileOnly, "scrolling");
        });
}

void MouseSettingsPanel::refresh()
{
    if (m_page.writes().busy())
        return;
    const bool wasShowing = m_showing;
    m_showing = true;
    showStages();
    showPointer();
    m_showing = wasShowing;
}

void MouseSettingsPanel::showStages()
{
    const DpiScale& scale = m_mouse.dpiScale();
    const std::vector<DpiStage> stages = m_mouse.dpiStages();
    const int active = m_mouse.activeStage();
    for (int n = 0; n < kStages; ++n) {
        const bool present = n < static_cast<int>(stages.size());
        const DpiStage stage = present ? stages[n] : DpiStage{};
        if (auto* slider = control<QSlider>(kStageSlider, n)) {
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
        if (auto* swatch = control<QWidget>(kStageColour, n))
            swatch->setStyleSheet(QStringLiteral("background: %1; border: 1px solid #2f3542; border-radius: 4px;")
                                      .arg(QColor(stage.red, stage.green, stage.blue).name()));
    }
}

void MouseSettingsPanel::showPointer()
{
    const int rate = m_mouse.pollingRate();
    for (int n = 0; n < kPollingRates; ++n)
        SetCheckedQuietly(control<QAbstractButton>(kPollingRate, n), n == (rate >= 0 && rate < kPollingRates ? rate : 0));
    const auto setSlider = [this](const QString& name, int value) {
        if (auto* slider = control<QSlider>(name)) {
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
