#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "devicelink/hid_caps_text.h"

namespace vantorix::test {

// "05 01 09 06" -> bytes, read as the descriptor tool reads text files.
inline std::vector<std::uint8_t> hexBytes(std::string_view text)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
    return ParseDescriptorBytes(std::span(data, text.size())).value_or(std::vector<std::uint8_t>{});
}

} // namespace vantorix::test
