#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace vantorix {

// The names the profile bar gives and takes. Names are compared without
// regard to ASCII case, so "Profile3" and "profile3" are the same name.

// "new" adds profiles only while fewer than this many exist; copy and import
// are not limited.
inline constexpr int kMaxNewProfiles = 50;
// A name the user types or a file brings is kept to this many bytes.
inline constexpr std::size_t kMaxProfileNameBytes = 128;

bool SameProfileName(std::string_view a, std::string_view b);
// Whether any name but the one at `except` (-1: none) equals `name`.
bool HasProfileName(std::span<const std::string> names, std::string_view name, int except = -1);

// The first of "profile1", "profile2", ... that no name equals.
std::string NewProfileName(std::span<const std::string> names);
// "X copy", then "X copy copy", ... until the name is free.
std::string CopyProfileName(std::string_view source, std::span<const std::string> names);
// The file's base name, then "(1)", "(2)", ... appended one after the other
// (X, X(1), X(1)(2)) until the name is free.
std::string ImportProfileName(std::string_view baseName, std::span<const std::string> names);

enum class NameCheck {
    Ok,
    Blank,       // nothing but white space
    NotAFileName // a separator, "..", a control character, not UTF-8, or too long
};
// Profile names end up where file names go (exports are named after them,
// imports are named from them), so a name must be a plain file name.
NameCheck CheckProfileName(std::string_view name);

} // namespace vantorix
