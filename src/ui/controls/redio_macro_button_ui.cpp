/*
 * Runs the record button's pulse. While pulsing, a timer ticks every kPulseIntervalMs, and each
 * tick calls pulseStep, which moves the fade by kFadeStep between kFadeFloor and kFadeFull and
 * rebuilds the normal image that paintEvent draws over the button. The timers use an owned Qt
 * timer service until setTimerService swaps in another.
 */
#include "redio_macro_button_ui.h"

#include <QPainter>

#include "ui/kit/qt_timer_service.h"
#include "ui/kit/window_timers.h"

namespace vantorix::ui {
namespace {

constexpr int kFadeStep = 20;
constexpr int kFadeFloor = 80;
constexpr int kFadeCeiling = 254; // above it the fade is full and turns
constexpr int kFadeFull = 255;

} // namespace

// m_ownService is declared before m_timers, so it exists when the timers are built on it and is
// destroyed after them.
CRedioMacroButtonUI::CRedioMacroButtonUI(QWidget* parent)
    : QPushButton(parent), m_ownService(std::make_unique<QtTimerService>()),
      m_timers(std::make_unique<WindowTimers>(*m_ownService, [this](int id) { onTimer(id); }))
{
}

CRedioMacroButtonUI::~CRedioMacroButtonUI() = default;

void CRedioMacroButtonUI::setTimerService(TimerService& service)
{
    // The running state is read from the old timers before they are replaced, so a running pulse
    // carries over to the new service. The old timers are dropped before the owned service they
    // use.
    const bool wasRunning = m_timers->isSet(kPulseTimerId);
    m_timers = std::make_unique<WindowTimers>(service, [this](int id) { onTimer(id); });
    m_ownService.reset();
    if (wasRunning)
        m_timers->set(kPulseTimerId, std::chrono::milliseconds(kPulseIntervalMs));
}

void CRedioMacroButtonUI::setPulseImage(const QString& image)
{
    m_pulseImage = image;
    update();
}

void CRedioMacroButtonUI::startPulse()
{
    m_pulsing = true;
    m_timers->set(kPulseTimerId, std::chrono::milliseconds(kPulseIntervalMs));
}

void CRedioMacroButtonUI::stopPulse()
{
    m_pulsing = false;
    m_timers->kill(kPulseTimerId);
}

void CRedioMacroButtonUI::onTimer(int id)
{
    if (id != kPulseTimerId)
        return;
    // A tick that arrives after stopPulse kills the timer instead of stepping.
    if (!m_pulsing) {
        m_timers->kill(kPulseTimerId);
        return;
    }
    pulseStep();
}

void CRedioMacroButtonUI::pulseStep()
{
    // Without a pulse image the fade stays where it is and nothing is redrawn.
    if (m_pulseImage.isEmpty())
        return;
    if (m_fadingDown) {
        // Going down from 255 the fade runs 235 and so on to 95; the next step gives 75, which
        // clamps to 80 and turns the direction.
        m_fade -= kFadeStep;
        if (m_fade <= kFadeFloor) {
            m_fade = kFadeFloor;
            m_fadingDown = false;
        }
    } else {
        m_fade += kFadeStep;
        // From 240 the step gives 260, which is set to exactly 255 before turning back down.
        if (m_fade > kFadeCeiling) {
            m_fade = kFadeFull;
            m_fadingDown = true;
        }
    }
    // The image is rebuilt from scratch each step, so it carries only the file and the fade.
    m_normalImage = SkinImage{};
    m_normalImage.file = m_pulseImage;
    m_normalImage.fade = m_fade;
    update();
}

void CRedioMacroButtonUI::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    QPainter painter(this);
    DrawSkinImage(painter, rect(), m_normalImage);
}

} // namespace vantorix::ui
