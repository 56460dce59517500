/*
 * Holds a macro's event rows with the text of their delay cells, edits them by hand, and records
 * captured keys and mouse buttons into them. The hook calls hookKey and hookMouse, which drop
 * repeats and unknown input and pass each captured event to record. Record places it by the hook
 * mode and writes the measured pause onto a neighbouring row. Most row operations end by calling
 * onChanged, and eventsForSave writes the typed delay texts back into the stored events.
 */
#include "macro_editor.h"

#include <algorithm>
#include <charconv>

#include "macro_event_row.h"
#include "macro_file.h"
#include "mouse_event_table.h"
#include "platform/debug_line.h"
#include "platform/timer_service.h"

namespace vantorix {

namespace {

// A decimal text as the digits-only cells and edits hold it, held at the
// longest delay; empty or broken text is 0.
int delayOfText(std::string_view text)
{
    // Parsed as unsigned: "70000" gives 65535, a 25-digit number overflows and also gives 65535,
    // "-5" or "" fails and gives 0, and "12ab" stops at the letters and gives 12.
    unsigned long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range)
        return kMaxMacroDelay;
    if (error != std::errc() || end == text.data())
        return 0;
    return static_cast<int>(std::min<unsigned long long>(value, kMaxMacroDelay));
}

// The cell starts from the stored "Delay" as the device reads it, so a row loaded with "70000"
// shows 65535.
MacroRow rowOf(Json::Value event)
{
    std::string delay = std::to_string(shownDelay(event));
    return {std::move(event), std::move(delay)};
}

bool isLeftButton(int message)
{
    return message == kLeftButtonDown || message == kLeftButtonUp;
}

} // namespace

MacroEditor::MacroEditor(const TimerService& clock) : m_clock(clock) {}

void MacroEditor::changed()
{
    if (onChanged)
        onChanged();
}

void MacroEditor::LoadEvents(std::vector<Json::Value> events)
{
    m_rows.clear();
    for (Json::Value& event : events)
        m_rows.push_back(rowOf(std::move(event)));
    m_selected = -1;
    changed();
}

void MacroEditor::select(int row)
{
    m_selected = row >= 0 && row < static_cast<int>(m_rows.size()) ? row : -1;
}

void MacroEditor::setDelayText(int row, std::string text)
{
    if (row >= 0 && row < static_cast<int>(m_rows.size()))
        m_rows[static_cast<std::size_t>(row)].delayText = std::move(text);
}

// Moves the selected row to index `to` and keeps it selected; a move that cannot happen still
// calls onChanged so the view redraws.
void MacroEditor::moveSelected(int to)
{
    const int from = m_selected;
    const int last = static_cast<int>(m_rows.size()) - 1;
    if (from < 0 || to < 0 || to > last || to == from) {
        changed();
        return;
    }
    // The moved row is built again from its stored event: a delay typed but
    // not saved is dropped, as the cell shows the stored one.
    MacroRow row = m_rows[static_cast<std::size_t>(from)];
    if (row.event.isObject())
        row = rowOf(row.event);
    m_rows.erase(m_rows.begin() + from);
    m_rows.insert(m_rows.begin() + to, std::move(row));
    m_selected = to;
    changed();
}

void MacroEditor::MoveEventToTop()
{
    moveSelected(0);
}

void MacroEditor::MoveEventUp()
{
    moveSelected(m_selected - 1);
}

void MacroEditor::MoveEventDown()
{
    moveSelected(m_selected < 0 ? -1 : m_selected + 1);
}

void MacroEditor::MoveEventToBottom()
{
    moveSelected(m_selected < 0 ? -1 : static_cast<int>(m_rows.size()) - 1);
}

void MacroEditor::DeleteEvent()
{
    if (m_selected < 0)
        return;
    m_rows.erase(m_rows.begin() + m_selected);
    // The selection stays at the same index, which now holds the next row, or moves to the new
    // last row; deleting the only row leaves -1.
    m_selected = std::min(m_selected, static_cast<int>(m_rows.size()) - 1);
    changed();
}

void MacroEditor::DeleteAllEvents()
{
    m_rows.clear();
    m_selected = -1;
    changed();
}

bool MacroEditor::InsertMouseEvent(int message, int variant, long long distance)
{
    std::optional<std::size_t> row;
    std::uint8_t button = 0;
    if (message == kMouseMove) {
        if (variant < 0 || variant > 3)
            return false;
        row = kFirstMovementRow + static_cast<std::size_t>(variant);
        // The event keeps one byte of distance: 300 becomes 44.
        button = static_cast<std::uint8_t>(distance & 0xFF);
    } else if (message == kXButtonDown || message == kXButtonUp) {
        // Variant 0 looks up kSecondXButton and 1 kFirstXButton; any other variant finds no row
        // and nothing is inserted.
        if (variant == 0 || variant == 1)
            row = findMouseButtonRow(message, variant == 0 ? kSecondXButton : kFirstXButton);
    } else {
        row = findMouseButtonRow(message, 0);
    }
    if (!row)
        return false;
    const MouseEventRow& entry = MouseEventTable[*row];
    if (message != kMouseMove)
        button = entry.button;
    // With no selection the event goes after row 0, not before it: three rows and no selection
    // insert at index 1, and selection 1 inserts at 2.
    const int position = m_rows.empty() ? 0 : std::max(m_selected, 0) + 1;
    m_rows.insert(m_rows.begin() + position,
                  rowOf(makeMacroEvent(entry.typeByte & kDownBit, button,
                                       static_cast<std::uint8_t>(entry.typeByte & ~kDownBit), m_fixedDelay)));
    m_selected = position;
    changed();
    return true;
}

// Each delay cell is rewritten in normal form ("" becomes "0", "0070" becomes "70") and copied
// into its event; a null row is returned as a null value in its place.
std::vector<Json::Value> MacroEditor::eventsForSave()
{
    std::vector<Json::Value> events;
    for (MacroRow& row : m_rows) {
        row.delayText = std::to_string(delayOfText(row.delayText));
        if (row.event.isObject())
            row.event["Delay"] = row.delayText;
        events.push_back(row.event.isObject() ? row.event : Json::Value());
    }
    changed();
    return events;
}

void MacroEditor::startRecording(DelayMode delayMode, HookMode place)
{
    m_delayMode = delayMode;
    m_lastEventTime = m_clock.now();
    m_recording = true;
    m_place = place;
}

void MacroEditor::stopRecording()
{
    m_recording = false;
}

std::optional<std::string> MacroEditor::readFixedDelay(std::string_view text)
{
    const int delay = delayOfText(text);
    // Nothing is returned only when both the value and the text are already in normal form: with a
    // fixed delay of 50, "50" gives nothing but "050" gives "50".
    if (delay == m_fixedDelay && text == std::to_string(delay))
        return std::nullopt;
    m_fixedDelay = delay;
    return std::to_string(delay);
}

int MacroEditor::eventDelay()
{
    switch (m_delayMode) {
    case DelayMode::Fixed:
        return m_fixedDelay;
    case DelayMode::None:
        return 0;
    case DelayMode::Measured:
        break;
    }
    const std::chrono::milliseconds now = m_clock.now();
    const long long elapsed = (now - m_lastEventTime).count();
    m_lastEventTime = now;
    // A clock that went back gives 0; a pause longer than 65535 ms gives 65535.
    return static_cast<int>(std::clamp<long long>(elapsed, 0, kMaxMacroDelay));
}

void MacroEditor::setRowDelay(int row, int delay)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return;
    MacroRow& target = m_rows[static_cast<std::size_t>(row)];
    target.delayText = std::to_string(delay);
    if (target.event.isObject())
        target.event["Delay"] = target.delayText;
}

std::size_t MacroEditor::placeSlot(HookMode mode)
{
    switch (mode) {
    case HookMode::MacroBefore:
        return 1;
    case HookMode::MacroAfter:
        return 2;
    case HookMode::MacroReplace:
        return 3;
    default:
        return 0;
    }
}

// A row's delay is the pause after it, so the time measured up to this event goes onto the row
// before the new one, not onto the new one.
void MacroEditor::record(HookMode mode, const Captured& captured)
{
    const int size = static_cast<int>(m_rows.size());
    const int s = m_selected;
    // Replacing needs a selection and keeps the row's action and delay; a null row is first
    // rebuilt from the captured event with the delay its cell shows.
    if (mode == HookMode::MacroReplace) {
        if (s < 0)
            return;
        Json::Value& event = m_rows[static_cast<std::size_t>(s)].event;
        if (!event.isObject())
            event = makeMacroEvent(captured.down, captured.button, captured.type, delayOfText(m_rows[s].delayText));
        event["Button"] = captured.button;
        event["Type"] = captured.type;
        changed();
        return;
    }
    if (static_cast<std::size_t>(size) >= kMaxRecordedRows)
        return;
    if (mode != HookMode::Macro && s < 0)
        return;
    const int delay = eventDelay();
    // The new row carries the fixed delay in Fixed mode and 0 otherwise, and always 0 when it is
    // the first row of an empty list.
    const int ownDelay = m_delayMode == DelayMode::Fixed ? m_fixedDelay : 0;
    const int position = mode == HookMode::Macro ? size : mode == HookMode::MacroBefore ? s : s + 1;
    m_rows.insert(m_rows.begin() + position,
                  rowOf(makeMacroEvent(captured.down, captured.button, captured.type, size == 0 ? 0 : ownDelay)));
    // Inserting after, the pause goes onto the selected row, which the insert left at index s.
    if (mode == HookMode::MacroAfter) {
        debugLine("m_MacroRedioTime " + std::to_string(delay));
        setRowDelay(s, delay);
    } else if (m_rowRecorded) {
        // Before row 0 this index is -1, which setRowDelay ignores.
        setRowDelay(position - 1, delay);
    }
    m_rowRecorded = true;
    // With rows A, B and B selected, MacroBefore gives A, N, B with B still selected at 2, so the
    // next insert also lands before B; Macro and MacroAfter select the new row.
    m_selected = mode == HookMode::Macro ? position : position + (mode == HookMode::MacroBefore ? 1 : 0);
    changed();
}

void MacroEditor::hookKey(HookMode mode, const HookKeyInput& input)
{
    if (!m_recording || (mode != HookMode::Macro && mode != HookMode::MacroBefore && mode != HookMode::MacroAfter
                         && mode != HookMode::MacroReplace))
        return;
    std::optional<HookKey>& lastPress = m_lastPress[placeSlot(mode)];
    const bool sameKey = lastPress && lastPress->scanCode == input.scanCode && lastPress->extended == input.extended;
    if (input.press) {
        // A key held down repeats its press; only the first one counts.
        if (sameKey)
            return;
        lastPress = HookKey{input.scanCode, input.extended};
    } else if (sameKey) {
        // Releasing the held key clears it so its next press counts; releasing another key is
        // still recorded and leaves the held one in place.
        lastPress.reset();
    }
    const std::optional<std::size_t> row = findHookKeyRow(input.scanCode, input.extended);
    if (!row)
        return;
    const KeyAssignment& key = KeyTable[*row].assignment;
    // Rows before kModifierRows are modifiers, recorded as type 9 with the assignment's first
    // byte; the others become type 10 with its second byte.
    const bool modifier = *row < kModifierRows;
    record(mode, {input.press, modifier ? key.first : key.second, modifier ? kModifierKeyEvent : kOtherKeyEvent});
}

void MacroEditor::hookMouse(HookMode mode, const HookMouseInput& input)
{
    if (!m_recording)
        return;
    const std::optional<std::size_t> row = findMouseButtonRow(input.message, input.xButton);
    if (!row)
        return;
    int& lastMessage = m_lastMouseMessage[placeSlot(mode)];
    // The same message twice in a row for one place, such as two left-down messages, counts once.
    if (input.message == lastMessage)
        return;
    lastMessage = input.message;
    // The click that stops the recording is not part of the macro.
    if (isLeftButton(input.message) && onStopButton && onStopButton(input.x, input.y))
        return;
    const MouseEventRow& entry = MouseEventTable[*row];
    record(mode, {(entry.typeByte & kDownBit) != 0, entry.button, static_cast<std::uint8_t>(entry.typeByte & ~kDownBit)});
}

} // namespace vantorix
