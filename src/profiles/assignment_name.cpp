/*
 * Turns a key's stored assignment (its kind and its first and second codes) into a name built from
 * language keys or literal text, by looking the codes up in the shared name tables chosen by kind
 * and page. assignmentName picks the lookup by kind. Ordinary keys try a whole-row match, then the
 * closed-key name, then a keyboard combination row, then their modifiers joined with a key.
 * AssignmentName::shown renders the pieces through the caller's lookup. keyboardKeyToolTip names
 * both the factory and the current assignment of a logical key and marks the key changed when
 * their shown texts differ.
 */
#include "assignment_name.h"

#include <algorithm>

#include "function_tables.h"
#include "key_tables.h"
#include "keyboard_factory_keys.h"

namespace vantorix {
namespace {

// Language key whose text is put in front of the assigned name in a tool tip's text.
constexpr std::string_view kKeySetTextKey = "Key_Set";
// The top bit of the second code picks one of the two names of a swing or wheel kind. For example,
// second code 0x81 gives index 1 and 0x01 gives index 0.
constexpr std::uint8_t kDirectionBit = 0x80;
// Kinds whose keys keep the text they had: the pages have no name for them.
constexpr std::array<std::uint8_t, 6> kUnnamedKinds{0x15, 0x21, 0x50, 0x60, kindByte(KeyKind::CombinationKey), 0xC0};

// A single piece marked as a language key, so shown() translates it.
AssignmentName named(std::string_view key)
{
    return {{{std::string(key), NameIs::Key}}};
}

// Rows are searched in table order, so when two rows would match, the earlier one names the
// assignment; no matching row gives an empty name.
template <std::size_t N, class Match>
AssignmentName nameOfFirst(const std::array<KeyName, N>& table, Match match)
{
    const auto row = std::ranges::find_if(table, match);
    return row == table.end() ? AssignmentName{} : named(row->name);
}

// Compares the first code only; the kind and second code are ignored.
auto sameFirstCode(const KeyAssignment& assignment)
{
    return [first = assignment.first](const KeyName& row) { return row.assignment.first == first; };
}

// Compares both codes but not the kind, so a row of any kind with the same codes matches.
auto sameCodes(const KeyAssignment& assignment)
{
    return [assignment](const KeyName& row) {
        return row.assignment.first == assignment.first && row.assignment.second == assignment.second;
    };
}

// Compares whole assignments with their equality operator, so the kind must match too.
auto sameAssignment(const KeyAssignment& assignment)
{
    return [assignment](const KeyName& row) { return row.assignment == assignment; };
}

// An ordinary key the tables do not name as a whole: its modifiers in row
// order, then its key. A key code that no row names gives no name rather
// than a name that leaves the key out.
AssignmentName modifiersAndKey(const KeyAssignment& assignment)
{
    // The first kModifierRows rows of KeyTable are the modifiers. Each one whose first-code bits
    // overlap the assignment's first code adds a piece, so an assignment with two modifier bits
    // set gives two modifier pieces, in table order, before the key.
    AssignmentName name;
    for (std::size_t row = 0; row < kModifierRows; ++row)
        if (assignment.first & KeyTable[row].assignment.first)
            name.pieces.push_back({std::string(KeyTable[row].name), NameIs::Key});
    // A second code of 0 means there is no key part; the name is then the modifiers alone, and it
    // is empty if none matched.
    if (assignment.second != 0) {
        // Key rows follow the modifier rows. A key is found as a keyboard-key row with first code
        // 0 and this second code.
        const auto keys = std::span(KeyTable).subspan(kModifierRows);
        const auto key = std::ranges::find(keys, KeyAssignment{kindByte(KeyKind::KeyboardKey), 0, assignment.second},
                                           &KeyName::assignment);
        if (key == keys.end())
            return {};
        name.pieces.push_back({std::string(key->name), NameIs::Key});
    }
    return name;
}

AssignmentName ordinaryKeyName(const KeyAssignment& assignment, KeyPage page)
{
    // A row matching both codes wins first, whatever the row's kind, so the default kind and
    // keyboard keys share these names.
    if (AssignmentName name = nameOfFirst(KeyTable, sameCodes(assignment)); !name.empty())
        return name;
    // Both codes 0 and no table row: the key is closed.
    if (assignment.first == 0 && assignment.second == 0)
        return named(kClosedKeyName);
    // Combination rows are consulted only on the keyboard page and must match the kind as well.
    if (page == KeyPage::Keyboard)
        if (AssignmentName name = nameOfFirst(CombinationKeyTable, sameAssignment(assignment)); !name.empty())
            return name;
    // Only ordinary keys have modifiers; the default kind has no parts to join.
    if (assignment.kind == kindByte(KeyKind::KeyboardKey))
        return modifiersAndKey(assignment);
    return {};
}

// Two first codes have fixed names. Any other assignment must match a KeyTable row exactly, kind
// included.
AssignmentName deviceFunctionName(const KeyAssignment& assignment)
{
    if (assignment.first == 0x02)
        return named(kSmartKeyName);
    if (assignment.first == 0x00)
        return named(kClosedKeyName);
    return nameOfFirst(KeyTable, sameAssignment(assignment));
}

// The first code indexes the profile's macro list; an index past its end gives no name. The
// macro's own name is shown untranslated.
AssignmentName macroName(const KeyAssignment& assignment, std::span<const std::string> macroNames)
{
    if (assignment.first >= macroNames.size())
        return {};
    return {{{macroNames[assignment.first], NameIs::Literal}}};
}

std::size_t direction(const KeyAssignment& assignment)
{
    return (assignment.second & kDirectionBit) ? 1 : 0;
}

// Only ASCII letters are folded, so other bytes must match exactly; strings of different lengths
// are never equal.
bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::ranges::equal(a, b, {}, lower, lower);
}

} // namespace

// Pieces are joined with '+', and only key pieces go through the lookup. For example, pieces
// "Ctrl" and "C", both keys, show as lookup("Ctrl") + "+" + lookup("C").
std::string AssignmentName::shown(const TextLookup& lookup) const
{
    std::string text;
    for (const NamePiece& piece : pieces) {
        if (!text.empty())
            text += '+';
        text += piece.is == NameIs::Key ? lookup(piece.text) : piece.text;
    }
    return text;
}

AssignmentName assignmentName(const KeyAssignment& assignment, KeyPage page, std::span<const std::string> macroNames)
{
    // A kind byte outside the enumerators matches no case and goes to the fallback after the
    // switch.
    switch (static_cast<KeyKind>(assignment.kind)) {
    case KeyKind::Default:
    case KeyKind::KeyboardKey:
        return ordinaryKeyName(assignment, page);
    case KeyKind::MouseButton:
        return nameOfFirst(MouseButtonTable, sameFirstCode(assignment));
    case KeyKind::Swing:
        return named(kSwingNames[direction(assignment)]);
    case KeyKind::Wheel:
        return named(kWheelNames[direction(assignment)]);
    case KeyKind::Fire:
        return named(kFireKeyName);
    case KeyKind::Dpi:
        return nameOfFirst(DpiActionTable, sameFirstCode(assignment));
    case KeyKind::DpiShift:
        return named(kDpiShiftName);
    case KeyKind::Shortcut:
        return nameOfFirst(ShortcutTable, sameCodes(assignment));
    case KeyKind::ShowWindow:
        return assignment.first == 0 && assignment.second == 0 ? named(kShowWindowName) : AssignmentName{};
    case KeyKind::Consumer:
        return nameOfFirst(MediaTable, sameCodes(assignment));
    case KeyKind::System:
        return nameOfFirst(SystemTable, sameCodes(assignment));
    case KeyKind::Macro:
    case KeyKind::MacroRepeated:
        return macroName(assignment, macroNames);
    // Named only on the mouse page and only when the first code indexes kGunKeyNames; on the
    // keyboard page it goes to the fallback.
    case KeyKind::GunKey:
        if (page == KeyPage::Mouse)
            return assignment.first < kGunKeyNames.size() ? named(kGunKeyNames[assignment.first]) : AssignmentName{};
        break;
    case KeyKind::DeviceFunction:
        return deviceFunctionName(assignment);
    // The keyboard page names this kind like a device function; on the mouse page it goes to the
    // fallback.
    case KeyKind::KeyboardFunction:
        if (page == KeyPage::Keyboard)
            return deviceFunctionName(assignment);
        break;
    case KeyKind::CombinationKey:
        break;
    }
    // Reached by every kind that did not return: kinds in kUnnamedKinds, CombinationKey among
    // them, give no name, and the rest give the closed-key name.
    if (std::ranges::find(kUnnamedKinds, assignment.kind) != kUnnamedKinds.end())
        return {};
    // A kind the pages do not know does nothing they could name.
    return named(kClosedKeyName);
}

// The factory assignment is named with no macro names, so a factory macro assignment has no name.
AssignmentName keyboardFactoryName(std::size_t logicalKey)
{
    if (logicalKey >= KeyboardFactoryKeys.size())
        return {};
    return assignmentName(KeyboardFactoryKeys[logicalKey], KeyPage::Keyboard);
}

std::optional<KeyToolTip> keyboardKeyToolTip(std::size_t logicalKey, const KeyAssignment& assignment,
                                             std::span<const std::string> macroNames, const TextLookup& lookup)
{
    // With no assigned name there is no tool tip, and the key keeps the text it had.
    const AssignmentName assigned = assignmentName(assignment, KeyPage::Keyboard, macroNames);
    if (assigned.empty())
        return std::nullopt;
    KeyToolTip tip;
    // The title is empty when the factory assignment has no name.
    tip.title = keyboardFactoryName(logicalKey).shown(lookup);
    const std::string assignedText = assigned.shown(lookup);
    tip.text = lookup(kKeySetTextKey) + assignedText;
    // The shown texts are compared rather than the assignments, so two assignments that show the
    // same name count as unchanged.
    tip.changed = !equalIgnoringCase(tip.title, assignedText);
    return tip;
}

} // namespace vantorix
