#pragma once

#include <span>
#include <string>
#include <string_view>

namespace vantorix {

// Names of the macro list; compared without regard to ASCII case, as the
// profile names are.

// The first of "macro_1", "macro_2", ... that no name equals.
std::string NewMacroName(std::span<const std::string> names);
// The imported file's base name; when taken, "2", "3", ... until one is free.
std::string ImportMacroName(std::string_view baseName, std::span<const std::string> names);

} // namespace vantorix
