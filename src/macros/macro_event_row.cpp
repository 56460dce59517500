/*
 * Builds macro event objects in the form the program saves and works out how the editor labels
 * each one, using the key table for keyboard events and the mouse event table for buttons and
 * movements.
 */
#include "macro_event_row.h"

#include <algorithm>

#include "macro_file.h"
#include "mouse_event_table.h"
#include "profiles/json_get.h"
#include "profiles/key_tables.h"

namespace vantorix {

Json::Value makeMacroEvent(bool down, std::uint8_t button, std::uint8_t type, int delay)
{
    Json::Value event(Json::objectValue);
    event["Action"] = down ? "down" : "up";
    event["Button"] = button;
    event["Type"] = type;
    // The delay is stored as clamped decimal text: -5 becomes "0" and 70000 becomes "65535".
    event["Delay"] = std::to_string(std::clamp(delay, 0, kMaxMacroDelay));
    return event;
}

bool isDownEvent(const Json::Value& event)
{
    // Any action text other than "down" counts as a release.
    return jsonText(event, "Action") == "down";
}

int shownDelay(const Json::Value& event)
{
    return MacroEventOf(event).delay;
}

std::string_view keyNameOf(std::uint8_t type, std::uint8_t button)
{
    if (type == kModifierKeyEvent) {
        for (std::size_t row = 0; row < kModifierRows; ++row)
            if (KeyTable[row].assignment.first == button)
                return KeyTable[row].name;
        return {};
    }
    if (type == kOtherKeyEvent) {
        const std::uint8_t keyKind = kindByte(KeyKind::KeyboardKey);
        // Other keys are looked up only among keyboard-key rows whose first byte is 0 and whose
        // second byte matches; the first such row wins.
        for (std::size_t row = kModifierRows; row < KeyTable.size(); ++row) {
            const KeyAssignment& key = KeyTable[row].assignment;
            if (key.kind == keyKind && key.first == 0 && key.second == button)
                return KeyTable[row].name;
        }
    }
    return {};
}

EventLabel labelOfEvent(const Json::Value& event)
{
    const int type = jsonInt(event, "Type");
    const std::uint8_t button = jsonByte(event, "Button");
    const bool down = isDownEvent(event);
    EventLabel label;
    label.actionStyle = down ? ActionStyle::Down : ActionStyle::Up;
    switch (type) {
    case kModifierKeyEvent:
    case kOtherKeyEvent:
        label.nameStyle = NameStyle::Keyboard;
        label.nameKey = keyNameOf(static_cast<std::uint8_t>(type), button);
        break;
    case kMouseButtonEvent:
        label.nameStyle = NameStyle::Mouse;
        for (std::size_t row = 0; row < kMouseButtonRows; ++row)
            if (MouseEventTable[row].button == button) {
                label.nameKey = MouseEventTable[row].name;
                break;
            }
        break;
    case kHorizontalMoveEvent:
    case kVerticalMoveEvent: {
        label.nameStyle = NameStyle::Mouse;
        // The down flag is put back into the type byte to tell the four movement rows apart, and
        // the action cell shows the distance held in "Button".
        const std::uint8_t typeByte = static_cast<std::uint8_t>(type | (down ? kDownBit : 0));
        for (std::size_t row = kFirstMovementRow; row < kFirstMovementRow + 4; ++row)
            if (MouseEventTable[row].typeByte == typeByte)
                label.nameKey = MouseEventTable[row].name;
        label.actionStyle = ActionStyle::Text;
        label.actionText = std::to_string(button);
        break;
    }
    // Types 2 and 3 get the mouse style and a text action, with neither a name nor any text.
    case 2:
    case 3:
        label.nameStyle = NameStyle::Mouse;
        label.actionStyle = ActionStyle::Text;
        break;
    // Unknown types keep no name style and show only down or up.
    default:
        break;
    }
    return label;
}

} // namespace vantorix
