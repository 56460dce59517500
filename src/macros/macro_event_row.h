#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <json/value.h>

namespace vantorix {

// Event types of a macro file.
enum MacroEventType : std::uint8_t {
    kMouseButtonEvent = 1,
    kHorizontalMoveEvent = 4,
    kVerticalMoveEvent = 5,
    kModifierKeyEvent = 9,
    kOtherKeyEvent = 10,
};

// An event object as the program writes it: "Action" "down" or "up",
// "Button", "Type" and "Delay" as decimal text.
Json::Value makeMacroEvent(bool down, std::uint8_t button, std::uint8_t type, int delay);
bool isDownEvent(const Json::Value& event);

// The delay an event row shows: its "Delay" as a number, 65535 above.
int shownDelay(const Json::Value& event);

// How the editor shows an event in its name and action cells.
enum class NameStyle { None, Keyboard, Mouse };
enum class ActionStyle { Down, Up, Text };
struct EventLabel {
    NameStyle nameStyle = NameStyle::None;
    std::string_view nameKey;   // a language key; empty for no name
    ActionStyle actionStyle = ActionStyle::Up;
    std::string actionText;     // the distance of a movement; empty otherwise
    bool operator==(const EventLabel&) const = default;
};
EventLabel labelOfEvent(const Json::Value& event);

// The language key of the key a recorded keyboard event names, by its type
// and code; empty for none.
std::string_view keyNameOf(std::uint8_t type, std::uint8_t button);

} // namespace vantorix
