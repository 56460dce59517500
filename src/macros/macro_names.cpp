/*
 * Picks macro names that clash with no name already in the list, comparing through HasProfileName:
 * a numbered "macro_<n>" for a new macro, and for an import the file's base name or else a bare
 * number.
 */
#include "macro_names.h"

#include "profiles/profile_names.h"

namespace vantorix {

std::string NewMacroName(std::span<const std::string> names)
{
    // At most names.size() numbers are taken, so this ends.
    for (std::size_t n = 1;; ++n) {
        std::string name = "macro_" + std::to_string(n);
        if (!HasProfileName(names, name))
            return name;
    }
}

std::string ImportMacroName(std::string_view baseName, std::span<const std::string> names)
{
    if (!HasProfileName(names, baseName))
        return std::string(baseName);
    // Example: with the names {"Rec", "2"} and base name "rec", the base name is taken and so is
    // "2", so "3" is returned.
    for (std::size_t n = 2;; ++n) {
        std::string name = std::to_string(n);
        if (!HasProfileName(names, name))
            return name;
    }
}

} // namespace vantorix
