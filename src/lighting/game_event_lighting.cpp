#include "game_event_lighting.h"

namespace vantorix {

GameEventLighting::GameEventLighting(TimerService& timers, CurrentEditor current, Runner run)
    : m_timers(timers), m_current(std::move(current)), m_run(std::move(run))
{
}

GameEventLighting::~GameEventLighting()
{
    m_timers.cancelTimer(m_timer);
}

void GameEventLighting::onGameEvent(int phase, int effect)
{
    LightEditor* editor = m_current ? m_current() : nullptr;
    if (!editor)
        return;
    const std::optional<LightChange> change = editor->gameEvent(phase, effect);
    if (!change)
        return;
    if (!change->empty() && m_run)
        m_run(*change);
    // Every event restarts the wait, so the effect comes back five seconds
    // after the last one.
    m_timers.cancelTimer(m_timer);
    m_timer = m_timers.startTimer(kHold, TimerRepeat::Once, [this] { restore(); });
}

void GameEventLighting::restore()
{
    m_timer = kNoTimer;
    LightEditor* editor = m_current ? m_current() : nullptr;
    if (!editor)
        return;
    const LightChange change = editor->gameEventOver();
    if (m_run)
        m_run(change);
}

} // namespace vantorix
