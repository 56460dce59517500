#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "hid_descriptor.h"

namespace vantorix {

// The descriptor bytes in a file: either the raw bytes, or text of two-digit
// hexadecimal bytes ("05 01 09 06", "0x05,0x01", one per line ...). The file
// is read as text when it is all printable characters and blanks and parses
// as hexadecimal bytes; otherwise its bytes are the descriptor. nullopt (and
// a reason in `error`) for an empty file.
std::optional<std::vector<std::uint8_t>> ParseDescriptorBytes(std::span<const std::uint8_t> fileContent,
                                                              std::string* error = nullptr);

// One line summing up a top-level collection:
// "collection=N usage=pppp:uuuu input=L output=L feature=L input_buttons=B
// input_values=V output_buttons=B output_values=V feature_buttons=B
// feature_values=V" (one line; usage in 4-digit lower-case hexadecimal).
std::string FormatCollectionCaps(const HidCollectionCaps& caps, int collectionNumber);

} // namespace vantorix
