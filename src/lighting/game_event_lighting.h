#pragma once

#include <chrono>
#include <functional>

#include "light_editor.h"
#include "platform/timer_service.h"

namespace vantorix {

// The names under which other programs announce game events; all four run
// the same operation, with the phase and the effect as their arguments.
inline constexpr const char* kGameEventNames[] = {"Game_Start", "Game_End", "Game_Kill", "Game_Death"};

// Lighting that follows a game: an event shows its effect on the current
// device for five seconds after the last event, then the effect the device
// showed before comes back.
class GameEventLighting {
public:
    static constexpr std::chrono::milliseconds kHold{5000};

    // The current device's lighting panel, or null when there is none.
    using CurrentEditor = std::function<LightEditor*()>;
    // Runs a change on the current device.
    using Runner = std::function<void(const LightChange&)>;

    GameEventLighting(TimerService& timers, CurrentEditor current, Runner run);
    ~GameEventLighting();
    GameEventLighting(const GameEventLighting&) = delete;
    GameEventLighting& operator=(const GameEventLighting&) = delete;

    // Phase 0 starts showing `effect` and remembers the effect to come back
    // to; phases 1 and 2 show `effect`; other phases change nothing but, like
    // the rest, restart the five seconds. An effect the current device does
    // not list is refused: nothing changes and nothing is timed.
    void onGameEvent(int phase, int effect);

    bool restorePending() const { return m_timer != kNoTimer; }

private:
    void restore();

    TimerService& m_timers;
    CurrentEditor m_current;
    Runner m_run;
    TimerId m_timer = kNoTimer;
};

} // namespace vantorix
