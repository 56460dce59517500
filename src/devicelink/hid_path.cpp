/*
 * Reads and writes the hexadecimal tags that name a HID interface inside a path string. Each
 * reader searches for its tag in any letter case and folds the hex digits after it into a 16-bit
 * number. InterfacePathTags writes the same tags in lower case, so a path built with it reads back
 * to the numbers it was given.
 */
#include "hid_path.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace vantorix {

namespace {

// Gives -1 for any non-hex character; numberAfterTag stops reading at the first one, such as the
// '&' before the next tag.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower >= 'a' && lower <= 'f')
        return lower - 'a' + 10;
    return -1;
}

bool sameLetter(char a, char b)
{
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

// The hexadecimal number after the first occurrence of `tag`, in any letter
// case; 0 when the tag is absent. Only the low 16 bits are kept, as a 16-bit
// "%x" conversion would.
std::uint16_t numberAfterTag(std::string_view path, std::string_view tag)
{
    // Takes the first match only, so a tag that appears twice yields the earlier number.
    const auto found = std::search(path.begin(), path.end(), tag.begin(), tag.end(), sameLetter);
    if (found == path.end())
        return 0;
    std::uint32_t value = 0;
    for (auto it = found + static_cast<std::ptrdiff_t>(tag.size()); it != path.end(); ++it) {
        const int digit = hexDigit(*it);
        if (digit < 0)
            break;
        // The mask is applied at each step, so long runs keep their last four digits: "vid_12345"
        // gives 0x1, 0x12, 0x123, 0x1234, then 0x2345.
        value = ((value << 4) | static_cast<std::uint32_t>(digit)) & 0xFFFFu;
    }
    return static_cast<std::uint16_t>(value);
}

} // namespace

std::uint16_t VendorIdFromPath(std::string_view path)
{
    return numberAfterTag(path, "vid_");
}

std::uint16_t ProductIdFromPath(std::string_view path)
{
    return numberAfterTag(path, "pid_");
}

std::uint16_t InterfaceFromPath(std::string_view path)
{
    return numberAfterTag(path, "&mi_");
}

std::uint16_t CollectionFromPath(std::string_view path)
{
    return numberAfterTag(path, "&col");
}

std::string InterfacePathTags(std::uint16_t vendorId, std::uint16_t productId, std::uint16_t interfaceNumber,
                              std::uint16_t collection)
{
    char tags[48];
    std::snprintf(tags, sizeof tags, "#vid_%04x&pid_%04x&mi_%02x", vendorId, productId, interfaceNumber);
    std::string text = tags;
    // Collection 0 writes no tag, and the reader gives 0 for an absent tag, so both round-trip;
    // (0x320f, 0x5055, 1, 0) gives "#vid_320f&pid_5055&mi_01".
    if (collection != 0) {
        std::snprintf(tags, sizeof tags, "&col%02x", collection);
        text += tags;
    }
    return text;
}

} // namespace vantorix
