#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <json/value.h>

#include "device_hook.h"
#include "profiles/key_tables.h"

namespace vantorix {

class TimerService;

// One row of the event list: the event object as stored, and the text of
// its delay cell as the user left it. A null event is a row whose stored
// text did not parse; saving skips it.
struct MacroRow {
    Json::Value event;
    std::string delayText;
};

// The event list of the selected macro, its row operations, the hand-made
// insertions and the recorder. The view shows the rows and the selection
// and calls these operations; it is told of every change through
// `onChanged`. Recording takes its events from the hook target interface;
// time comes from the timer service's clock. Not thread-safe: the window's
// thread owns it.
class MacroEditor final : public HookTarget {
public:
    // Recording adds no row beyond this; rows inserted by hand are not limited.
    static constexpr std::size_t kMaxRecordedRows = 4000;
    static constexpr int kInitialFixedDelay = 50;

    enum class DelayMode { Measured = 1, Fixed = 2, None = 3 };

    explicit MacroEditor(const TimerService& clock);

    std::function<void()> onChanged;

    // Empties the list and adds one row per event, in order.
    void LoadEvents(std::vector<Json::Value> events);
    const std::vector<MacroRow>& rows() const { return m_rows; }
    // -1 for none.
    int selected() const { return m_selected; }
    void select(int row);
    // The user typed into a delay cell; kept until the save reads it.
    void setDelayText(int row, std::string text);

    void MoveEventToTop();
    void MoveEventUp();
    void MoveEventDown();
    void MoveEventToBottom();
    void DeleteEvent();
    void DeleteAllEvents();

    // A hand-made event: a button message (513 ... 524; for 523 and 524
    // `variant` 0 is forward, 1 back) or a movement (512; `variant` 0 left,
    // 1 right, 2 up, 3 down, `distance` cut to a byte). Goes after the
    // selected row (the first when none) and becomes the selection. False
    // when nothing was inserted.
    bool InsertMouseEvent(int message, int variant, long long distance = 0);

    // The events to save, in row order; each row's delay cell becomes its
    // event's "Delay" (an empty cell "0") and is shown that way.
    std::vector<Json::Value> eventsForSave();

    // Recording. `place` is the hook mode: Macro appends, MacroBefore and
    // MacroAfter insert around the selected row, MacroReplace changes its
    // key or button.
    void startRecording(DelayMode delayMode, HookMode place);
    void stopRecording();
    bool recording() const { return m_recording; }
    HookMode place() const { return m_place; }
    DelayMode delayMode() const { return m_delayMode; }
    int fixedDelay() const { return m_fixedDelay; }
    // Reads the fixed delay edit's text: an unsigned decimal number held at
    // 65535. The text the edit should show, or nothing when it is unchanged.
    std::optional<std::string> readFixedDelay(std::string_view text);
    // Whether a screen point lies on the stop button: its clicks are not
    // recorded.
    std::function<bool(int x, int y)> onStopButton;

    void hookKey(HookMode mode, const HookKeyInput& input) override;
    void hookMouse(HookMode mode, const HookMouseInput& input) override;

private:
    // A captured event, ready to become a row.
    struct Captured {
        bool down;
        std::uint8_t button;
        std::uint8_t type;
    };
    void record(HookMode mode, const Captured& event);
    int eventDelay();
    void setRowDelay(int row, int delay);
    void moveSelected(int to);
    void changed();
    static std::size_t placeSlot(HookMode mode);

    const TimerService& m_clock;
    std::vector<MacroRow> m_rows;
    int m_selected = -1;

    bool m_recording = false;
    HookMode m_place = HookMode::Macro;
    DelayMode m_delayMode = DelayMode::Measured;
    int m_fixedDelay = kInitialFixedDelay;
    std::chrono::milliseconds m_lastEventTime{0};
    bool m_rowRecorded = false;
    // One per place (append, before, after, replace).
    std::array<std::optional<HookKey>, 4> m_lastPress;
    std::array<int, 4> m_lastMouseMessage{};
};

} // namespace vantorix
