#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "light_editor.h"
#include "platform/timer_service.h"

namespace vantorix {

// The names under which other programs announce game events; all four run
// the same operation, with the phase and the effect as their arguments.
inline constexpr const char* kGameEventNames[] = {"Game_Start", "Game_End", "Game_Kill", "Game_Death"};

// The device a game event acts on: its lighting panel and how a change runs
// on it.
struct GameEventTarget {
    const void* key = nullptr;             // tells devices apart
    std::function<LightEditor*()> editor;  // null once the device's panel is gone
    std::function<void(const LightChange&)> run;
};

// Lighting that follows a game: an event shows its effect on the current
// device for five seconds after the last event, then the effect the device
// showed before comes back on that device, whichever device is current by
// then.
class GameEventLighting {
public:
    static constexpr std::chrono::milliseconds kHold{5000};

    // The current device, or nothing when there is none.
    using CurrentTarget = std::function<std::optional<GameEventTarget>()>;

    GameEventLighting(TimerService& timers, CurrentTarget current);
    ~GameEventLighting();
    GameEventLighting(const GameEventLighting&) = delete;
    GameEventLighting& operator=(const GameEventLighting&) = delete;

    // Phase 0 starts showing `effect` and remembers the effect to come back
    // to; phases 1 and 2 show `effect`; other phases change nothing but, like
    // the rest, restart the five seconds. An effect the current device does
    // not list is refused: nothing changes and nothing is timed. An event on
    // another device first brings back the effect of the one still waiting.
    void onGameEvent(int phase, int effect);

    bool restorePending() const { return m_timer != kNoTimer; }

private:
    void restore();

    TimerService& m_timers;
    CurrentTarget m_current;
    std::optional<GameEventTarget> m_shown; // the device whose effect comes back
    TimerId m_timer = kNoTimer;
};

} // namespace vantorix
