#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include <json/value.h>

#include "devicelink/macro_block.h"

namespace vantorix {

// A macro file: device data folder / (Guid + ".mac"), holding "MacroName",
// "Guid", "Version" and "Events".
inline constexpr std::string_view kMacroExtension = ".mac";

// The longest delay an event can carry; larger values are held at it.
inline constexpr int kMaxMacroDelay = 65535;

// One element of "Events" as the device replays it: "Delay" (a decimal text,
// or a number), "Type" (7 bits), "Action" ("down" presses, anything else
// releases) and "Button".
MacroEvent MacroEventOf(const Json::Value& event);

// The events of the macro whose identifier is `guid`. A missing file, or one
// that cannot be read, holds no events; a `guid` that is not a plain file
// name gives nothing, since it names no file of the folder.
std::optional<MacroEvents> ReadMacroEvents(const std::filesystem::path& folder, std::string_view guid);

} // namespace vantorix
