/*
 * Drives MacroEditor through a CDeviceHook installed on an InjectedInputHook backend, feeding key
 * and mouse input as the window's hook would. A ManualClock makes the measured delays exact. Each
 * recorded or hand-made event becomes a row holding a JSON event and a delay cell text, and
 * describe flattens a row to "<Action> <Type>:<Button> <delay>" so that whole lists compare in one
 * check. Further tests cover moving and deleting rows, the fixed-delay parser, saving the delay
 * cells, event labels and which hook modes deliver which input.
 */
#include <gtest/gtest.h>

#include "macros/device_hook.h"
#include "macros/macro_editor.h"
#include "macros/macro_event_row.h"
#include "macros/mouse_event_table.h"
#include "platform/manual_clock.h"
#include "profiles/json_file.h"
#include "profiles/json_get.h"

using namespace vantorix;
using namespace std::chrono_literals;

namespace {

// Scan codes the hook reports.
constexpr HookKeyInput press(std::uint8_t scan, bool extended = false)
{
    // The fields are pressed, scan code and extended flag, in that order.
    return {true, scan, extended};
}
constexpr HookKeyInput release(std::uint8_t scan, bool extended = false)
{
    return {false, scan, extended};
}
constexpr std::uint8_t kScanA = 0x1E;     // usage 0x04
constexpr std::uint8_t kScanB = 0x30;     // usage 0x05
constexpr std::uint8_t kScanShift = 0x2A; // left Shift, modifier bit 0x02
constexpr std::uint8_t kScanMute = 0x20;  // extended 0x20: a media key, not in the table

// A row as "<Action> <Type>:<Button> <delay cell>".
std::string describe(const MacroRow& row)
{
    // A loaded null event prints as "null" followed by its delay cell.
    if (!row.event.isObject())
        return "null " + row.delayText;
    return jsonText(row.event, "Action") + " " + std::to_string(jsonInt(row.event, "Type")) + ":"
        + std::to_string(jsonInt(row.event, "Button")) + " " + row.delayText;
}

std::vector<std::string> describeRows(const MacroEditor& editor)
{
    std::vector<std::string> result;
    for (const MacroRow& row : editor.rows())
        result.push_back(describe(row));
    return result;
}

// The stored delay must match the cell after every recorded event.
void expectStoredDelaysMatchCells(const MacroEditor& editor)
{
    // Delays are stored in the event as text, so a text comparison with the cell is exact.
    for (const MacroRow& row : editor.rows())
        EXPECT_EQ(jsonText(row.event, "Delay"), row.delayText);
}

class MacroEditorTest : public ::testing::Test {
protected:
    // Records through the device hook as the window does.
    void start(MacroEditor::DelayMode delayMode, HookMode place = HookMode::Macro)
    {
        editor.startRecording(delayMode, place);
        // ASSERT in a void helper returns only from the helper, and the test then continues
        // without a hook.
        ASSERT_TRUE(hook.install(place, editor));
    }
    void key(const HookKeyInput& input, std::chrono::milliseconds after = 0ms)
    {
        // The clock moves before the input arrives, so a measured delay includes the given gap.
        clock.advance(after);
        backend.key(input);
    }
    void mouse(int message, int xButton = 0, int x = 0, int y = 0) { backend.mouse({message, xButton, x, y}); }
    // Loads count key-down events with buttons from 0x10 upward and a stored delay of 7.
    void loadKeys(int count)
    {
        std::vector<Json::Value> events;
        for (int i = 0; i < count; ++i)
            events.push_back(makeMacroEvent(true, static_cast<std::uint8_t>(0x10 + i), kOtherKeyEvent, 7));
        editor.LoadEvents(events);
    }

    ManualClock clock;
    InjectedInputHook backend;
    // The backend is declared before the hook, so it is built before the hook and outlives it.
    CDeviceHook hook{backend};
    MacroEditor editor{clock};
};

} // namespace

TEST_F(MacroEditorTest, RecordingInEachDelayModeWithAHeldKey)
{
    struct Row {
        MacroEditor::DelayMode mode;
        std::vector<std::string> expected;
    };
    // A pressed at 0 and held (the keyboard repeats it), released at 120;
    // Shift pressed at 300 and released at 310.
    const Row rows[] = {
        {MacroEditor::DelayMode::Measured, {"down 10:4 120", "up 10:4 180", "down 9:2 10", "up 9:2 0"}},
        {MacroEditor::DelayMode::Fixed, {"down 10:4 50", "up 10:4 50", "down 9:2 50", "up 9:2 50"}},
        {MacroEditor::DelayMode::None, {"down 10:4 0", "up 10:4 0", "down 9:2 0", "up 9:2 0"}},
    };
    for (const Row& row : rows) {
        MacroEditor fresh(clock);
        // Each mode gets its own editor and hook but shares the fixture's clock and backend.
        CDeviceHook freshHook(backend);
        fresh.startRecording(row.mode, HookMode::Macro);
        ASSERT_TRUE(freshHook.install(HookMode::Macro, fresh));
        key(press(kScanA));
        key(press(kScanA), 30ms);
        key(press(kScanA), 30ms);
        key(release(kScanA), 60ms);
        key(press(kScanShift), 180ms);
        key(release(kScanShift), 10ms);
        EXPECT_EQ(describeRows(fresh), row.expected) << static_cast<int>(row.mode);
        expectStoredDelaysMatchCells(fresh);
        // The selection ends on the last row, which is index 3.
        EXPECT_EQ(fresh.selected(), 3);
    }
}

TEST_F(MacroEditorTest, UnknownKeysAndHookModesWithoutKeysRecordNothing)
{
    start(MacroEditor::DelayMode::None);
    // The extended mute key is not in the table, so no row is added.
    key(press(kScanMute, true));
    key(release(kScanMute, true));
    EXPECT_TRUE(editor.rows().empty());
    key(press(kScanB));
    EXPECT_EQ(describeRows(editor), std::vector<std::string>{"down 10:5 0"});

    // After uninstall nothing arrives at all.
    hook.uninstall();
    EXPECT_FALSE(backend.keyboardInstalled());
    // With the hook uninstalled, B's release never reaches the editor.
    key(release(kScanB));
    EXPECT_EQ(editor.rows().size(), 1u);
}

TEST_F(MacroEditorTest, TheStopButtonsClickIsNotRecorded)
{
    // The stop button covers x 100 to 149 and y 10 to 39.
    editor.onStopButton = [](int x, int y) { return x >= 100 && x < 150 && y >= 10 && y < 40; };
    start(MacroEditor::DelayMode::None);
    mouse(kRightButtonDown, 0, 120, 20); // another button on the stop button is recorded
    mouse(kRightButtonDown, 0, 5, 5);    // the same message again is a repeat
    mouse(kRightButtonUp, 0, 120, 20);
    mouse(kXButtonDown, kFirstXButton);
    mouse(kXButtonUp, kFirstXButton);
    mouse(kXButtonDown, 3); // no such X button
    // The left press and release on the stop button are both dropped, although the release lands
    // on a different point inside it.
    mouse(kLeftButtonDown, 0, 120, 20);
    mouse(kLeftButtonUp, 0, 121, 21);
    EXPECT_EQ(describeRows(editor),
              (std::vector<std::string>{"down 1:2 0", "up 1:2 0", "down 1:8 0", "up 1:8 0"}));
}

TEST_F(MacroEditorTest, InsertBeforeAfterAndReplaceTheSelectedRow)
{
    struct Row {
        HookMode place;
        int selected; // -1: none
        std::vector<std::string> expected;
        int selectedAfter;
    };
    // Three rows K16, K17, K18 (delay 7); the user types A then B in mode 3.
    const Row rows[] = {
        // The row before gets a delay only once this editor has recorded a row.
        {HookMode::MacroBefore, 1, {"down 10:16 7", "down 10:4 0", "down 10:5 0", "down 10:17 7", "down 10:18 7"}, 3},
        {HookMode::MacroAfter, 1, {"down 10:16 7", "down 10:17 0", "down 10:4 0", "down 10:5 0", "down 10:18 7"}, 3},
        {HookMode::MacroBefore, -1, {"down 10:16 7", "down 10:17 7", "down 10:18 7"}, -1},
        {HookMode::MacroAfter, -1, {"down 10:16 7", "down 10:17 7", "down 10:18 7"}, -1},
        // Replace keeps the row's action and delay: "down" stays "down" for B's press and A's press.
        {HookMode::MacroReplace, 2, {"down 10:16 7", "down 10:17 7", "down 10:5 7"}, 2},
    };
    for (const Row& row : rows) {
        MacroEditor fresh(clock);
        CDeviceHook freshHook(backend);
        std::vector<Json::Value> events;
        for (int i = 0; i < 3; ++i)
            events.push_back(makeMacroEvent(true, static_cast<std::uint8_t>(16 + i), kOtherKeyEvent, 7));
        fresh.LoadEvents(events);
        fresh.select(row.selected);
        // The hook place passed here also tells the editor where to put each recorded row.
        fresh.startRecording(MacroEditor::DelayMode::None, row.place);
        ASSERT_TRUE(freshHook.install(row.place, fresh));
        key(press(kScanA));
        key(press(kScanB));
        EXPECT_EQ(describeRows(fresh), row.expected) << static_cast<int>(row.place) << " at " << row.selected;
        EXPECT_EQ(fresh.selected(), row.selectedAfter) << static_cast<int>(row.place);
    }
}

// Recording stops at kMaxRecordedRows, while InsertMouseEvent still adds a row past it.
TEST_F(MacroEditorTest, RecordingStopsAddingRowsAtTheLimitButHandInsertsDoNot)
{
    loadKeys(static_cast<int>(MacroEditor::kMaxRecordedRows) - 1);
    start(MacroEditor::DelayMode::None);
    key(press(kScanA));
    // The list is already full after A's press, so the release adds no row.
    key(release(kScanA));
    EXPECT_EQ(editor.rows().size(), MacroEditor::kMaxRecordedRows);
    EXPECT_TRUE(editor.InsertMouseEvent(kLeftButtonDown, 0));
    EXPECT_EQ(editor.rows().size(), MacroEditor::kMaxRecordedRows + 1);
}

TEST_F(MacroEditorTest, FixedDelayIsReadAsANumberHeldAt65535)
{
    struct Row {
        const char* typed;
        std::optional<std::string> shown;
        int stored;
    };
    // The rows run in order on one editor, so each starts from the value the previous row stored.
    // Only 50, which equals the value already held, returns no text. 70000 is held at 65535, an
    // empty entry becomes 0 and 007 becomes 7.
    const Row rows[] = {
        {"50", std::nullopt, 50}, {"70000", "65535", 65535}, {"120", "120", 120}, {"", "0", 0}, {"007", "7", 7},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(editor.readFixedDelay(row.typed), row.shown) << row.typed;
        EXPECT_EQ(editor.fixedDelay(), row.stored) << row.typed;
    }
}

TEST_F(MacroEditorTest, HandMadeInsertsGoAfterTheSelection)
{
    struct Row {
        int rows;
        int selected;
        int message;
        int variant;
        long long distance;
        int position; // -1: nothing inserted
        const char* expected;
    };
    // The row goes in after the selection, or at index 1 when three rows exist and none is
    // selected, or at 0 in an empty list. Every inserted row gets delay 50. A mouse move stores
    // the distance in Button as its low byte, so 300 becomes 44 and 256 becomes 0. Move variant 4,
    // X variant 2 and message 522 are refused.
    const Row rows[] = {
        {3, -1, kLeftButtonDown, 0, 0, 1, "down 1:1 50"},
        {3, 2, kRightButtonUp, 0, 0, 3, "up 1:2 50"},
        {0, -1, kMiddleButtonDown, 0, 0, 0, "down 1:4 50"},
        {1, 0, kXButtonDown, 0, 0, 1, "down 1:16 50"}, // variant 0: forward
        {1, 0, kXButtonUp, 1, 0, 1, "up 1:8 50"},      // variant 1: back
        {1, 0, kMouseMove, 0, 300, 1, "down 4:44 50"}, // left, cut to a byte
        {1, 0, kMouseMove, 1, 12, 1, "up 4:12 50"},
        {1, 0, kMouseMove, 2, 5, 1, "down 5:5 50"},
        {1, 0, kMouseMove, 3, 256, 1, "up 5:0 50"},
        {1, 0, kMouseMove, 4, 5, -1, ""},
        {1, 0, kXButtonDown, 2, 0, -1, ""},
        {1, 0, 522, 0, 0, -1, ""},
    };
    for (const Row& row : rows) {
        MacroEditor fresh(clock);
        // The list holds row copies of one key-down event with delay 0.
        std::vector<Json::Value> events(static_cast<std::size_t>(row.rows),
                                        makeMacroEvent(true, 4, kOtherKeyEvent, 0));
        fresh.LoadEvents(events);
        fresh.select(row.selected);
        const bool inserted = fresh.InsertMouseEvent(row.message, row.variant, row.distance);
        EXPECT_EQ(inserted, row.position >= 0) << row.message << "/" << row.variant;
        if (!inserted)
            continue;
        EXPECT_EQ(fresh.selected(), row.position);
        EXPECT_EQ(describe(fresh.rows()[static_cast<std::size_t>(row.position)]), row.expected);
    }
}

TEST_F(MacroEditorTest, AClickOnAnEmptyListGivesPressThenRelease)
{
    editor.InsertMouseEvent(kLeftButtonDown, 0);
    editor.InsertMouseEvent(kLeftButtonUp, 0);
    EXPECT_EQ(describeRows(editor), (std::vector<std::string>{"down 1:1 50", "up 1:1 50"}));
    // The release is placed after the press, and it ends selected.
    EXPECT_EQ(editor.selected(), 1);
}

TEST_F(MacroEditorTest, MovesAndDeletes)
{
    struct Row {
        // A pointer to a member function lets each row name the editing call it tests.
        void (MacroEditor::*operation)();
        int selected;
        std::vector<int> order; // buttons in row order
        int selectedAfter;
    };
    const Row rows[] = {
        {&MacroEditor::MoveEventToTop, 2, {18, 16, 17, 19}, 0},
        {&MacroEditor::MoveEventUp, 2, {16, 18, 17, 19}, 1},
        {&MacroEditor::MoveEventUp, 0, {16, 17, 18, 19}, 0},
        {&MacroEditor::MoveEventDown, 1, {16, 18, 17, 19}, 2},
        {&MacroEditor::MoveEventDown, 3, {16, 17, 18, 19}, 3},
        {&MacroEditor::MoveEventToBottom, 0, {17, 18, 19, 16}, 3},
        {&MacroEditor::MoveEventToBottom, -1, {16, 17, 18, 19}, -1},
        {&MacroEditor::DeleteEvent, 3, {16, 17, 18}, 2},
        {&MacroEditor::DeleteEvent, -1, {16, 17, 18, 19}, -1},
        {&MacroEditor::DeleteAllEvents, 1, {}, -1},
    };
    for (const Row& row : rows) {
        MacroEditor fresh(clock);
        std::vector<Json::Value> events;
        for (int i = 0; i < 4; ++i)
            events.push_back(makeMacroEvent(true, static_cast<std::uint8_t>(16 + i), kOtherKeyEvent, 0));
        fresh.LoadEvents(events);
        fresh.select(row.selected);
        // With selection -1 the call still runs, and the rows with -1 show no change.
        fresh.setDelayText(row.selected, "99"); // typed, not saved: a move shows the stored delay
        (fresh.*row.operation)();
        std::vector<int> order;
        for (const MacroRow& macroRow : fresh.rows())
            order.push_back(jsonInt(macroRow.event, "Button"));
        EXPECT_EQ(order, row.order) << row.selected;
        EXPECT_EQ(fresh.selected(), row.selectedAfter) << row.selected;
    }
}

TEST_F(MacroEditorTest, SavingTakesTheDelayCellsAndShowsAnEmptyOneAsZero)
{
    // The third event's text delay of 70000 loads as 65535. Type 7 has no label, and the null
    // Json::Value is kept as row 3.
    editor.LoadEvents({makeMacroEvent(true, 4, kOtherKeyEvent, 10), makeMacroEvent(false, 4, kOtherKeyEvent, 10),
                       parseJsonText(R"({"Action":"up","Button":1,"Type":7,"Delay":"70000"})"), Json::Value()});
    EXPECT_EQ(editor.rows()[2].delayText, "65535");
    EXPECT_EQ(labelOfEvent(editor.rows()[2].event), EventLabel{}) << "a type 7 event has no name and no style";
    editor.setDelayText(1, "");
    // The delay cells are read at save time: "0120" saves as "120", and the empty cell saves as
    // "0" and also shows "0" afterwards.
    editor.setDelayText(0, "0120");
    const std::vector<Json::Value> events = editor.eventsForSave();
    EXPECT_EQ(jsonText(events[0], "Delay"), "120");
    EXPECT_EQ(jsonText(events[1], "Delay"), "0");
    EXPECT_EQ(editor.rows()[1].delayText, "0");
    EXPECT_TRUE(events[3].isNull());
}

TEST(MacroEventLabelTest, NamesAndStylesByType)
{
    struct Row {
        const char* json;
        EventLabel expected;
    };
    // Type 10 is a key and type 9 a modifier key, where button 32 names RShift. Types 4 and 5 are
    // mouse moves, which show their distance as text. Type 2 gets the mouse style with no name and
    // no text, and type 7 gets no style.
    const Row rows[] = {
        {R"({"Action":"down","Type":10,"Button":4})", {NameStyle::Keyboard, "keyboard_key_A", ActionStyle::Down, ""}},
        {R"({"Action":"up","Type":9,"Button":32})", {NameStyle::Keyboard, "keyboard_key_RShift", ActionStyle::Up, ""}},
        {R"({"Action":"down","Type":1,"Button":16})", {NameStyle::Mouse, "mouse_key_forward", ActionStyle::Down, ""}},
        {R"({"Action":"down","Type":4,"Button":44})",
         {NameStyle::Mouse, "mouse_move_to_left_text", ActionStyle::Text, "44"}},
        {R"({"Action":"up","Type":5,"Button":3})", {NameStyle::Mouse, "mouse_move_to_down_text", ActionStyle::Text, "3"}},
        {R"({"Action":"up","Type":2,"Button":3})", {NameStyle::Mouse, "", ActionStyle::Text, ""}},
        {R"({"Action":"down","Type":7,"Button":3})", {NameStyle::None, "", ActionStyle::Down, ""}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(labelOfEvent(parseJsonText(row.json)), row.expected) << row.json;
}

TEST(DeviceHookTest, DeliversOnlyForModesThatHaveAMessage)
{
    // Counts every key and mouse call the hook delivers, ignoring the mode.
    struct Counting final : HookTarget {
        int keys = 0;
        int buttons = 0;
        void hookKey(HookMode, const HookKeyInput&) override { ++keys; }
        void hookMouse(HookMode, const HookMouseInput&) override { ++buttons; }
    };
    struct Row {
        HookMode mode;
        int keys;
        int buttons;
    };
    // SingleKey and MouseMacro deliver keys only, Macro and MacroReplace deliver both, and mode 64
    // delivers nothing.
    const Row rows[] = {
        {HookMode::SingleKey, 1, 0}, {HookMode::Macro, 1, 1},      {HookMode::MacroReplace, 1, 1},
        {HookMode::MouseMacro, 1, 0}, {static_cast<HookMode>(64), 0, 0},
    };
    InjectedInputHook backend;
    for (const Row& row : rows) {
        Counting target;
        // Each hook leaves scope at the end of its row, so the next row installs onto a free
        // backend.
        CDeviceHook hook(backend);
        ASSERT_TRUE(hook.install(row.mode, target));
        backend.key(press(kScanA));
        backend.mouse({kLeftButtonDown, 0, 0, 0});
        EXPECT_EQ(target.keys, row.keys) << static_cast<unsigned>(row.mode);
        EXPECT_EQ(target.buttons, row.buttons) << static_cast<unsigned>(row.mode);
    }
    EXPECT_FALSE(backend.keyboardInstalled()) << "the hook uninstalls when it goes";

    // When the keyboard hook is refused, install fails and leaves no mouse hook behind.
    backend.refuseKeyboard(true);
    Counting target;
    CDeviceHook hook(backend);
    EXPECT_FALSE(hook.install(HookMode::Macro, target));
    EXPECT_FALSE(backend.mouseInstalled());
}
