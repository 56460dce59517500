/*
 * Lighting that follows game events: each event asks the current device's editor for a change,
 * runs it, and restarts a one-shot timer whose expiry asks the same device's editor for the way
 * back. m_shown names the device to restore and m_timer the pending restore. The destructor
 * cancels the timer because its callback captures this.
 */
#include "game_event_lighting.h"

#include <utility>

namespace vantorix {

GameEventLighting::GameEventLighting(TimerService& timers, CurrentTarget current)
    : m_timers(timers), m_current(std::move(current))
{
}

GameEventLighting::~GameEventLighting()
{
    m_timers.cancelTimer(m_timer);
}

void GameEventLighting::onGameEvent(int phase, int effect)
{
    std::optional<GameEventTarget> target = m_current ? m_current() : std::nullopt;
    LightEditor* editor = target && target->editor ? target->editor() : nullptr;
    if (!editor)
        return;
    const std::optional<LightChange> change = editor->gameEvent(phase, effect);
    if (!change)
        return;
    // A restore still pending on another device is finished now, so that device gets its effect
    // back before this one takes over.
    if (m_shown && m_shown->key != target->key) {
        m_timers.cancelTimer(m_timer);
        restore();
    }
    // An event of another phase yields an empty change: nothing runs, but the device is still
    // remembered and timed.
    if (!change->empty() && target->run)
        target->run(*change);
    // Every event restarts the wait, so the effect comes back five seconds
    // after the last one.
    m_shown = std::move(target);
    m_timers.cancelTimer(m_timer);
    m_timer = m_timers.startTimer(kHold, TimerRepeat::Once, [this] { restore(); });
}

void GameEventLighting::restore()
{
    // Cleared first: the timer has fired or been cancelled, so restorePending turns false from
    // here on.
    m_timer = kNoTimer;
    const std::optional<GameEventTarget> shown = std::exchange(m_shown, std::nullopt);
    LightEditor* editor = shown && shown->editor ? shown->editor() : nullptr;
    if (!editor)
        return;
    const LightChange change = editor->gameEventOver();
    if (shown->run)
        shown->run(change);
}

} // namespace vantorix
