#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "profile_records.h"

namespace vantorix {

// The page that names a key: the keyboard and the mouse page name a few
// kinds differently.
enum class KeyPage { Keyboard, Mouse };

// Whether a piece of a name is a language key (the view shows its text in the
// user's language) or text to show as it is (a macro's name).
enum class NameIs { Key, Literal };

struct NamePiece {
    std::string text;
    NameIs is = NameIs::Key;
    bool operator==(const NamePiece&) const = default;
};

// Turns a language key into the text of the user's language.
using TextLookup = std::function<std::string(std::string_view key)>;

// The name under which a key's assignment is shown: one piece, or a key's
// modifiers and the key itself, shown joined by "+". No pieces means no name
// fits, and the key keeps the text it had.
struct AssignmentName {
    std::vector<NamePiece> pieces;

    bool empty() const { return pieces.empty(); }
    std::string shown(const TextLookup& lookup) const;
    bool operator==(const AssignmentName&) const = default;
};

// The name of an assignment on a device page. `macroNames` are the names of
// the profile's macros in list order, for the macro kinds.
AssignmentName assignmentName(const KeyAssignment& assignment, KeyPage page,
                              std::span<const std::string> macroNames = {});

// The factory name of a logical key of the keyboard page: the name of its
// factory assignment. No name beyond the keyboard's keys.
AssignmentName keyboardFactoryName(std::size_t logicalKey);

// A key control's tool tip: its factory name as title, "Key_Set" and the
// assigned name as text, and whether the key no longer does what it did
// from the factory (the names differ, ignoring case).
struct KeyToolTip {
    std::string title;
    std::string text;
    bool changed = false;
    bool operator==(const KeyToolTip&) const = default;
};

// The tool tip of a logical keyboard key; none when its assignment has no
// name, as the key then keeps what it shows.
std::optional<KeyToolTip> keyboardKeyToolTip(std::size_t logicalKey, const KeyAssignment& assignment,
                                             std::span<const std::string> macroNames, const TextLookup& lookup);

} // namespace vantorix
