#pragma once

#include <cstdint>
#include <optional>

#include "devicelink/keyboard_settings_record.h"

namespace vantorix {

// What an upload tells the keyboard about its frames through the settings
// record: which list it shows and how many frames each list has. A field
// left empty keeps the byte as last read.
struct ScreenRecordFields {
    std::uint8_t selector = 0;                  // the mode; mode + 1 after a full upload
    std::uint8_t firstListFrames = 0;
    std::optional<std::uint8_t> secondListFrames;
};

inline void PutScreenFields(KeyboardSettingsRecord& record, const ScreenRecordFields& fields)
{
    record[keyboard_record::kScreenSelectorAt] = fields.selector;
    record[keyboard_record::kFirstListFramesAt] = fields.firstListFrames;
    if (fields.secondListFrames)
        record[keyboard_record::kSecondListFramesAt] = *fields.secondListFrames;
}

} // namespace vantorix
