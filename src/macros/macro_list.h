#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorix {

// The macro list of a device data folder: "MacroInfo", one entry per macro in
// list order; a key assignment names a macro by its position.
inline constexpr std::string_view kMacroListFileName = "macro.config";
// The mouse pad and the headset look for this one; nothing writes it.
inline constexpr std::string_view kLightOnlyMacroListFileName = "orbex_macro.config";

struct MacroListEntry {
    std::string name; // "MacroName", UTF-8
    std::string guid; // "Guid": names the macro file
    bool operator==(const MacroListEntry&) const = default;
};

using MacroList = std::vector<MacroListEntry>;

// The list in `file`. A missing file is an empty list (no macro made yet).
// A file that is there but cannot be read, or holds no object, gives
// nothing: the caller cannot tell which macros exist, so it must neither
// drop macro keys as stale nor upload macros on the strength of it.
std::optional<MacroList> ReadMacroList(const std::filesystem::path& file);

} // namespace vantorix
