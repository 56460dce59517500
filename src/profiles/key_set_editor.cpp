/*
 * Turns one key's three-byte assignment into the state of the editor's controls, and back again.
 * ShowAssignment picks a page through showKind, which decodes the kind byte and fills only that
 * page's fields of m_state, while m_entry keeps the current and default assignments.
 * BuildAssignment first clamps the typed numbers, then build encodes the selected page; it falls
 * back to the current assignment when a list has no selection. m_macroNames bounds which macro
 * index can be selected, so it must be filled before macro assignments are shown. CaptureKey
 * stores a captured key in m_entry and then builds, so the key's usage reaches the result through
 * the current assignment.
 */
#include "key_set_editor.h"

#include <algorithm>
#include <span>

#include "function_tables.h"
#include "key_tables.h"

namespace vantorix {
namespace {

constexpr std::uint8_t kDirectionBit = 0x80; // swing and wheel: right or down
constexpr std::uint8_t kCountMask = 0x7F;
constexpr std::uint8_t kNibble = 0x0F;
// Example: a downward wheel byte 0x85 has count bits 5 and shows as 128 - 5 = 123. Building 123
// downwards gives (128 - 123) | 0x80 = 0x85 again.
constexpr int kWheelSteps = 128;             // a downward count is stored as 128 - count
// Up to this first code a keyboard key may carry one left modifier; above it
// the combination-key page shows the key.
constexpr std::uint8_t kLastLeftModifier = 0x08;
// Options 1-4 are the left modifiers of KeyTable rows 0-3.
constexpr std::size_t kLeftModifierRows = 4;

// Keeps only the low eight bits, so 300 would become 44. holdNumbers clamps the typed values first
// so this truncation never changes them.
std::uint8_t byteOf(int value)
{
    return static_cast<std::uint8_t>(value);
}

template <std::size_t N>
std::optional<std::size_t> rowWith(const std::array<KeyName, N>& table, const KeyAssignment& assignment)
{
    // The index of the first row whose whole triple equals the assignment. A triple that no row
    // lists gives no selection.
    const auto row = std::ranges::find(table, assignment, &KeyName::assignment);
    if (row == table.end())
        return std::nullopt;
    return static_cast<std::size_t>(row - table.begin());
}

// The row's triple, or `fallback` when no row is selected (or it is gone).
template <std::size_t N>
KeyAssignment rowOr(const std::array<KeyName, N>& table, std::optional<std::size_t> row, const KeyAssignment& fallback)
{
    // The bound check keeps a stale or out-of-range index from reading past the table.
    return row && *row < N ? table[*row].assignment : fallback;
}

// Delay in the high nibble, speed in the low one.
std::uint8_t delayAndSpeed(const MotionFields& fields)
{
    // Example: delay 3 and speed 10 give 0x3A; bits above each nibble are dropped.
    return byteOf((fields.delay & kNibble) << 4 | (fields.speed & kNibble));
}

void showDelayAndSpeed(std::uint8_t first, MotionFields& fields)
{
    fields.delay = first >> 4;
    fields.speed = first & kNibble;
}

// The first ordinary key (no modifier) of KeyTable from `fromRow` with that
// keyboard usage.
std::optional<std::size_t> ordinaryKeyRow(std::uint8_t usage, std::size_t fromRow)
{
    // Only a triple with first code 0 matches, so an assignment that carries a modifier never
    // matches an ordinary row here.
    const KeyAssignment key{kindByte(KeyKind::KeyboardKey), 0, usage};
    for (std::size_t row = fromRow; row < KeyTable.size(); ++row)
        if (KeyTable[row].assignment == key)
            return row;
    return std::nullopt;
}

} // namespace

KeySetEditor::KeySetEditor(KeyPage page) : m_page(page) {}

void KeySetEditor::SetPageKind(KeyPage page)
{
    m_page = page;
}

bool KeySetEditor::offers(FunctionType type) const
{
    // The range check rejects values cast from outside the enum. The mouse page offers every
    // function; the keyboard page offers all but DPI and gun keys.
    const int number = static_cast<int>(type);
    if (number < 0 || number >= kFunctionTypeCount)
        return false;
    return m_page == KeyPage::Mouse || (type != FunctionType::Dpi && type != FunctionType::GunKey);
}

// --- Macro items ---------------------------------------------------------------

void KeySetEditor::FillMacroList(std::vector<std::string> names)
{
    m_macroNames = std::move(names);
    m_state.macro.reset();
}

void KeySetEditor::AddMacroItem(std::string name)
{
    if (!name.empty())
        m_macroNames.push_back(std::move(name));
}

void KeySetEditor::RemoveMacroItem(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_macroNames.size())
        return;
    // Example: with item 3 selected, removing item 1 moves the selection to 2, and removing item 3
    // clears it.
    m_macroNames.erase(m_macroNames.begin() + index);
    // The selection follows its item, as a list's selection does.
    if (m_state.macro && *m_state.macro == static_cast<std::size_t>(index))
        m_state.macro.reset();
    else if (m_state.macro && *m_state.macro > static_cast<std::size_t>(index))
        --*m_state.macro;
}

void KeySetEditor::RenameMacroItem(int index, std::string name)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_macroNames.size() || name.empty())
        return;
    m_macroNames[static_cast<std::size_t>(index)] = std::move(name);
}

// --- Showing ---------------------------------------------------------------------

void KeySetEditor::LoadAssignment(const KeyAssignmentEntry& entry)
{
    m_entry = entry;
    ShowAssignment(m_entry.assignment);
}

void KeySetEditor::ShowDefault()
{
    ShowAssignment(m_entry.defaultAssignment);
}

void KeySetEditor::ShowCurrent()
{
    ShowAssignment(m_entry.assignment);
}

void KeySetEditor::SetCurrent(const KeyAssignment& assignment)
{
    m_entry.assignment = assignment;
}

void KeySetEditor::ShowAssignment(const KeyAssignment& assignment)
{
    // When no page matches, m_state.function keeps its previous value and only shown is cleared.
    const std::optional<FunctionType> type = showKind(assignment);
    // A kind without a page, or a page this device does not offer, hides the
    // editor: such a key cannot be edited here.
    if (!type || !offers(*type)) {
        m_state.shown = false;
        return;
    }
    m_state.shown = true;
    m_state.function = type;
}

std::optional<FunctionType> KeySetEditor::showKind(const KeyAssignment& assignment)
{
    // This check comes before the kind, so an assignment equal to the key's default shows the
    // Default page even when its kind has a page of its own.
    if (assignment == m_entry.defaultAssignment)
        return FunctionType::Default;
    const auto [kind, first, second] = assignment;
    switch (static_cast<KeyKind>(kind)) {
    case KeyKind::Default:
        return FunctionType::Default;
    case KeyKind::MouseButton:
        m_state.mouseButton = rowWith(MouseButtonTable, assignment);
        return FunctionType::MouseButton;
    case KeyKind::Swing:
        showDelayAndSpeed(first, m_state.swing);
        // Bit 7 of the second code is the direction. Example: 0x83 shows direction 1 with count 3,
        // and 0x03 shows direction 0 with count 3.
        m_state.swing.direction = second & kDirectionBit ? 1 : 0;
        m_state.swing.count = second & kDirectionBit ? second & kCountMask : second;
        return FunctionType::Swing;
    case KeyKind::Wheel:
        showDelayAndSpeed(first, m_state.wheel);
        m_state.wheel.direction = second & kDirectionBit ? 1 : 0;
        m_state.wheel.count = second & kDirectionBit ? kWheelSteps - (second & kCountMask) : second;
        return FunctionType::Wheel;
    case KeyKind::Dpi:
        m_state.dpiAction = rowWith(DpiActionTable, assignment);
        return FunctionType::Dpi;
    case KeyKind::Fire:
        m_state.fireInterval = first;
        m_state.fireCount = second;
        return FunctionType::Fire;
    case KeyKind::KeyboardKey: {
        std::optional<FunctionType> type = FunctionType::KeyboardKey;
        showKeyboardKey(assignment, type);
        return type;
    }
    case KeyKind::Consumer:
        m_state.media = rowWith(MediaTable, assignment);
        return FunctionType::Media;
    case KeyKind::System:
        m_state.system = rowWith(SystemTable, assignment);
        return FunctionType::System;
    case KeyKind::Macro:
    case KeyKind::MacroRepeated:
        showMacro(assignment);
        return FunctionType::Macro;
    case KeyKind::GunKey:
        // A gun number of 4 or more shows the gun page with no gun selected.
        m_state.gun = first < kGuns ? std::optional<int>(first) : std::nullopt;
        return FunctionType::GunKey;
    case KeyKind::CombinationKey:
        m_state.combination.reset();
        return FunctionType::CombinationKey;
    default:
        return std::nullopt;
    }
}

void KeySetEditor::showKeyboardKey(const KeyAssignment& assignment, std::optional<FunctionType>& type)
{
    const auto [kind, first, second] = assignment;
    if (first == 0) {
        if (const std::optional<std::size_t> row = ordinaryKeyRow(second, 0)) {
            SelectModifier(0);
            m_state.keyName = KeyTable[*row].name;
        } else {
            // A key the editor cannot name is shown, and kept, as no key.
            SelectModifier(-1);
            m_state.keyName.clear();
            // An unnamed usage also rewrites the stored current assignment to {kind, 0, 0}, and a
            // later build keeps that.
            m_entry.assignment = {kind, 0, 0};
        }
        return;
    }
    // First codes 1-8 are read as left modifiers. Only a code equal to a single left bit (1, 2, 4
    // or 8) matches rows 0-3 and selects options 1-4.
    if (first <= kLastLeftModifier) {
        // Several left modifiers at once have no option: none is shown.
        int option = 0;
        for (std::size_t row = 0; row < kLeftModifierRows; ++row)
            if (KeyTable[row].assignment == KeyAssignment{kind, first, 0}) {
                option = static_cast<int>(row) + 1;
                break;
            }
        SelectModifier(option);
        // A modifier alone shows no key; a key no row names keeps the text
        // shown before (building keeps its code while the text is there).
        if (second == 0)
            m_state.keyName.clear();
        else if (const std::optional<std::size_t> row = ordinaryKeyRow(second, kModifierRows))
            m_state.keyName = KeyTable[*row].name;
        return;
    }
    // A first code above 8, such as one holding a right-side bit, moves to the combination-key
    // page and looks up its whole triple there.
    type = FunctionType::CombinationKey;
    m_state.combination = rowWith(CombinationKeyTable, assignment);
}

void KeySetEditor::showMacro(const KeyAssignment& assignment)
{
    const auto [kind, first, second] = assignment;
    // An index the list does not reach selects no macro (the list is 0-based).
    const bool known = first < m_macroNames.size();
    const bool repeated = kind == kindByte(KeyKind::MacroRepeated);
    m_state.macro = known ? std::optional<std::size_t>(first) : std::nullopt;
    if (repeated) {
        m_state.playback = kRepeatPlayback;
        m_state.repeatCount = second;
        m_state.repeatShown = known;
        return;
    }
    // Playback comes from the second code only for a known macro and a value below 5. Otherwise no
    // playback is selected, and build then keeps the current assignment.
    m_state.playback = known && second < kPlaybackItems ? std::optional<int>(second) : std::nullopt;
    m_state.repeatShown = false;
}

void KeySetEditor::SelectModifier(int n)
{
    // Any value outside 0-4 leaves no option selected, including the -1 that callers pass to clear
    // it.
    if (n < 0 || n >= kModifierOptions)
        m_state.modifier.reset();
    else
        m_state.modifier = n;
}

int KeySetEditor::GetModifier() const
{
    return m_state.modifier.value_or(-1);
}

void KeySetEditor::selectFunction(FunctionType type)
{
    m_state.function = type;
    // The reset means a build with nothing captured gives a keyboard key with first and second
    // code 0.
    if (type == FunctionType::KeyboardKey) {
        m_state.keyName.clear();
        SelectModifier(-1);
    }
}

void KeySetEditor::selectPlayback(int item)
{
    // An item outside 0-4 clears playback. The repeat row shows only for item 4.
    m_state.playback = item >= 0 && item < kPlaybackItems ? std::optional<int>(item) : std::nullopt;
    m_state.repeatShown = item == kRepeatPlayback;
}

// --- Building --------------------------------------------------------------------

void KeySetEditor::holdNumbers()
{
    // Each number is held to its field in the assignment's bytes, so the
    // editor shows what the device gets instead of the wrapped value.
    for (MotionFields* motion : {&m_state.swing, &m_state.wheel}) {
        // Downwards the wheel is stored as 128 - count: all 128 steps fit.
        const bool wheelDown = motion == &m_state.wheel && motion->direction == 1;
        // Example: a typed count of 200 becomes 127 for a swing or an upward wheel, and 128 for a
        // downward wheel; delay and speed stop at 15.
        motion->count = std::clamp(motion->count, 0, wheelDown ? kWheelSteps : int{kCountMask});
        motion->delay = std::clamp(motion->delay, 0, int{kNibble});
        motion->speed = std::clamp(motion->speed, 0, int{kNibble});
    }
    for (int* byte : {&m_state.fireInterval, &m_state.fireCount, &m_state.repeatCount})
        *byte = std::clamp(*byte, 0, 0xFF);
}

KeyAssignmentEntry KeySetEditor::BuildAssignment()
{
    holdNumbers();
    // With no page selected, the default assignment is built.
    m_entry.assignment = build(m_state.function.value_or(FunctionType::Default));
    return m_entry;
}

KeyAssignment KeySetEditor::build(FunctionType type) const
{
    const KeyAssignment& current = m_entry.assignment;
    switch (type) {
    case FunctionType::MouseButton:
        return rowOr(MouseButtonTable, m_state.mouseButton, current);
    case FunctionType::Swing: {
        const MotionFields& swing = m_state.swing;
        // A direction that is neither 0 nor 1 (no item selected) keeps the current second code,
        // while delay and speed are still rebuilt.
        std::uint8_t second = current.second;
        if (swing.direction == 1)
            second = byteOf((swing.count & kCountMask) | kDirectionBit);
        else if (swing.direction == 0)
            second = byteOf(swing.count & kCountMask);
        return {kindByte(KeyKind::Swing), delayAndSpeed(swing), second};
    }
    case FunctionType::Wheel: {
        const MotionFields& wheel = m_state.wheel;
        std::uint8_t second = current.second;
        if (wheel.direction == 1)
            second = byteOf(((kWheelSteps - wheel.count) & kCountMask) | kDirectionBit);
        else if (wheel.direction == 0)
            second = byteOf(wheel.count & kCountMask);
        return {kindByte(KeyKind::Wheel), delayAndSpeed(wheel), second};
    }
    case FunctionType::Dpi:
        return rowOr(DpiActionTable, m_state.dpiAction, current);
    case FunctionType::Fire:
        return {kindByte(KeyKind::Fire), byteOf(m_state.fireInterval), byteOf(m_state.fireCount)};
    case FunctionType::KeyboardKey: {
        const int option = GetModifier();
        // Option n maps to bit n - 1: option 2 gives 0x02, the left Shift bit of KeyTable row 1.
        // Options 0 and -1 give 0.
        const std::uint8_t first = option >= 1 ? byteOf(1 << (option - 1)) : 0;
        // The key's usage is not held in the state. It is read from the current assignment, which
        // CaptureKey or showing stored, and it is dropped once the name has been cleared.
        const std::uint8_t second = m_state.keyName.empty() ? 0 : current.second;
        return {kindByte(KeyKind::KeyboardKey), first, second};
    }
    case FunctionType::Media:
        return rowOr(MediaTable, m_state.media, current);
    case FunctionType::System:
        return rowOr(SystemTable, m_state.system, current);
    case FunctionType::Macro: {
        // Needs a macro still inside the list and a selected playback item; otherwise the current
        // assignment is returned unchanged.
        if (!m_state.macro || *m_state.macro >= m_macroNames.size() || !m_state.playback)
            return current;
        const std::uint8_t macro = byteOf(static_cast<int>(*m_state.macro));
        if (*m_state.playback == kRepeatPlayback)
            return {kindByte(KeyKind::MacroRepeated), macro, byteOf(m_state.repeatCount)};
        return {kindByte(KeyKind::Macro), macro, byteOf(*m_state.playback)};
    }
    case FunctionType::GunKey:
        if (!m_state.gun)
            return current;
        return {kindByte(KeyKind::GunKey), byteOf(*m_state.gun), 0};
    case FunctionType::CombinationKey:
        return rowOr(CombinationKeyTable, m_state.combination, current);
    case FunctionType::Default:
    default:
        // Default, and any value outside the enum, give the key's default assignment.
        return m_entry.defaultAssignment;
    }
}

// --- Single-key capture ------------------------------------------------------------

std::optional<KeyAssignmentEntry> KeySetEditor::CaptureKey(std::uint8_t scanCode, bool extended)
{
    // Rows past HookKeyTable's end are never found. The kind check turns away found rows whose
    // assignment is not a keyboard key.
    const std::optional<std::size_t> row = findHookKeyRow(scanCode, extended);
    if (!row || KeyTable[*row].assignment.kind != kindByte(KeyKind::KeyboardKey))
        return std::nullopt;
    const KeyAssignment& key = KeyTable[*row].assignment;
    if (*row < kModifierRows) {
        // Left and right Ctrl, Shift, Alt and Win select the same option.
        const int option = static_cast<int>(*row % kLeftModifierRows) + 1;
        SelectModifier(option);
        BuildAssignment();
        m_state.keyName.clear();
        m_entry.assignment = key;
    } else {
        std::uint8_t first = key.first;
        // With no option selected, the key goes in without a modifier. With one selected, the
        // intermediate build supplies that option's bit as the first code.
        if (!m_state.modifier)
            SelectModifier(0);
        else
            first = BuildAssignment().assignment.first;
        m_state.keyName = KeyTable[*row].name;
        // Storing the usage in the current assignment is what lets the final build, which reads
        // the second code from it, carry the captured key.
        m_entry.assignment = {key.kind, first, key.second};
    }
    // On the keyboard key page, the result holds the option's left bit and, for an ordinary key,
    // its usage.
    return BuildAssignment();
}

} // namespace vantorix
