/*
 * Builds, compares and checks profile names. Comparison folds only the ASCII letters A to Z, so
 * any other byte must match exactly. Each name maker tries candidates in turn until HasProfileName
 * finds no match in the given list.
 */
#include "profile_names.h"

#include <algorithm>

#include "platform/folders.h"
#include "profiles/utf8_text.h"

namespace vantorix {
namespace {

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isBlank(std::string_view text)
{
    // all_of is true on an empty range, so the empty name counts as blank.
    return std::all_of(text.begin(), text.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    });
}

} // namespace

bool SameProfileName(std::string_view a, std::string_view b)
{
    // Sizes are compared first, so std::equal never reads past the end of b.
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

bool HasProfileName(std::span<const std::string> names, std::string_view name, int except)
{
    for (std::size_t i = 0; i < names.size(); ++i)
        if (static_cast<int>(i) != except && SameProfileName(names[i], name))
            return true;
    return false;
}

std::string NewProfileName(std::span<const std::string> names)
{
    // At most names.size() numbers are taken, so this ends.
    for (std::size_t n = 1;; ++n) {
        std::string name = "profile" + std::to_string(n);
        if (!HasProfileName(names, name))
            return name;
    }
}

std::string CopyProfileName(std::string_view source, std::span<const std::string> names)
{
    std::string name = std::string(source) + " copy";
    while (HasProfileName(names, name))
        name += " copy";
    return name;
}

std::string ImportProfileName(std::string_view baseName, std::span<const std::string> names)
{
    std::string name(baseName);
    // Each round appends to the name already suffixed. For example, with "X" and "X(1)" taken, the
    // result is "X(1)(2)", not "X(2)".
    for (int n = 1; HasProfileName(names, name); ++n)
        name += "(" + std::to_string(n) + ")";
    return name;
}

NameCheck CheckProfileName(std::string_view name)
{
    // Blank is tested first, so "" and "  " give Blank rather than NotAFileName.
    if (isBlank(name))
        return NameCheck::Blank;
    // The limit counts bytes, not characters, so a multi-byte UTF-8 name reaches it sooner.
    if (name.size() > kMaxProfileNameBytes || !IsPlainFileName(name) || !isValidUtf8(name))
        return NameCheck::NotAFileName;
    return NameCheck::Ok;
}

} // namespace vantorix
