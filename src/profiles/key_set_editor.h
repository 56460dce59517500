#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "assignment_name.h"
#include "profile_records.h"

namespace vantorix {

// The key assignment editor's function pages, numbered as the function
// combo's item data and the page switch's pages.
enum class FunctionType : int {
    Default = 0,
    MouseButton = 1,
    Swing = 2,
    Wheel = 3,
    Dpi = 4,
    Fire = 5,
    KeyboardKey = 6,
    Media = 7,
    System = 8,
    Macro = 9,
    GunKey = 10,
    CombinationKey = 11,
};
inline constexpr int kFunctionTypeCount = 12;

// A swing or wheel page: the direction item (0 left or up, 1 right or down)
// and the three edits, as numbers.
struct MotionFields {
    std::optional<int> direction;
    int count = 0;
    int delay = 0;
    int speed = 0;
    bool operator==(const MotionFields&) const = default;
};

// What the editor's controls show: the function item and, per page, the
// selected item of each list (a row of the matching table) and the numbers
// of the edits. No value means no item is selected.
struct KeySetState {
    bool shown = false; // the editor as a whole; hidden for a kind it has no page for
    std::optional<FunctionType> function;
    std::optional<std::size_t> mouseButton; // MouseButtonTable row
    MotionFields swing;
    MotionFields wheel;
    std::optional<std::size_t> dpiAction; // DpiActionTable row
    int fireInterval = 0;
    int fireCount = 0;
    // Keyboard key page: option 0 is no modifier, 1-4 left Ctrl, Shift, Alt,
    // Win; the captured key's name (a language key), empty when cleared.
    std::optional<int> modifier;
    std::string keyName;
    std::optional<std::size_t> media;       // MediaTable row
    std::optional<std::size_t> system;      // SystemTable row
    std::optional<std::size_t> macro;       // position in the macro list
    std::optional<int> playback;            // 0-3 playback modes, 4 repeat
    bool repeatShown = false;               // the repeat count's row
    int repeatCount = 0;
    std::optional<int> gun;                 // gun 0-3
    std::optional<std::size_t> combination; // CombinationKeyTable row
    bool operator==(const KeySetState&) const = default;
};

// The model of the key assignment editor: shows one key's assignment as the
// state of the editor's controls, and builds an assignment from that state.
// The view mirrors the state into its controls and writes the user's choices
// back before it asks for a build. Showing never builds.
class KeySetEditor {
public:
    // Playback item that repeats the macro a number of times.
    static constexpr int kRepeatPlayback = 4;
    static constexpr int kPlaybackItems = 5;
    static constexpr int kGuns = 4;
    static constexpr int kModifierOptions = 5;

    explicit KeySetEditor(KeyPage page = KeyPage::Keyboard);

    // The keyboard page offers neither DPI actions nor gun keys.
    void SetPageKind(KeyPage page);
    KeyPage pageKind() const { return m_page; }
    bool offers(FunctionType type) const;

    // The macro list's names, in list order; then no macro is selected.
    void FillMacroList(std::vector<std::string> names);
    void AddMacroItem(std::string name);
    // An index outside the list, or an empty name, changes nothing.
    void RemoveMacroItem(int index);
    void RenameMacroItem(int index, std::string name);
    const std::vector<std::string>& macroNames() const { return m_macroNames; }

    // Stores the key's current and default assignment and shows the current.
    void LoadAssignment(const KeyAssignmentEntry& entry);
    void ShowDefault();
    void ShowCurrent();
    void SetCurrent(const KeyAssignment& assignment);
    void ShowAssignment(const KeyAssignment& assignment);
    // Builds from the state, stores the result as the current assignment and
    // returns the entry (current and default). A page whose list has no
    // selected item keeps the current assignment.
    KeyAssignmentEntry BuildAssignment();

    // Option n selected and the others cleared; n outside 0-4 clears all.
    void SelectModifier(int n);
    // The selected option, or -1.
    int GetModifier() const;

    // The user picked function type `type`: the keyboard key page starts
    // with no key and no modifier.
    void selectFunction(FunctionType type);
    // The user picked playback item `item`: the repeat count shows for the
    // repeat item only.
    void selectPlayback(int item);

    // A key from the single-key capture (set-1 scan code and extended flag).
    // A key the capture tables do not know, or that is not an ordinary
    // keyboard key, is ignored (none); otherwise the editor shows it and the
    // built entry is returned for the page to apply.
    std::optional<KeyAssignmentEntry> CaptureKey(std::uint8_t scanCode, bool extended);

    KeySetState& state() { return m_state; }
    const KeySetState& state() const { return m_state; }
    const KeyAssignmentEntry& entry() const { return m_entry; }

private:
    std::optional<FunctionType> showKind(const KeyAssignment& assignment);
    void showKeyboardKey(const KeyAssignment& assignment, std::optional<FunctionType>& type);
    void showMacro(const KeyAssignment& assignment);
    KeyAssignment build(FunctionType type) const;
    // The typed numbers held to their fields' ranges.
    void holdNumbers();

    KeyPage m_page;
    std::vector<std::string> m_macroNames;
    KeyAssignmentEntry m_entry;
    KeySetState m_state;
};

} // namespace vantorix
