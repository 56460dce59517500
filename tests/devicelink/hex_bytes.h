#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace vantorix::test {

// "05 01 09 06" -> bytes; blanks are skipped, every other pair of characters is one byte.
inline std::vector<std::uint8_t> hexBytes(std::string_view text)
{
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::vector<std::uint8_t> bytes;
    int high = -1;
    for (char c : text) {
        const int value = digit(c);
        if (value < 0)
            continue;
        if (high < 0) {
            high = value;
        } else {
            bytes.push_back(static_cast<std::uint8_t>(high * 16 + value));
            high = -1;
        }
    }
    return bytes;
}

} // namespace vantorix::test
