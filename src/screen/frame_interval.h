#pragma once

#include <string_view>

namespace vantorix {

// The frame interval of the keyboard's screen, in milliseconds.
constexpr int kMinFrameInterval = 60;
constexpr int kDefaultFrameInterval = 100;  // an empty field, or no field
constexpr int kMaxFrameInterval = 0xFFFF;   // the settings record holds 16 bits

// The interval a field's text asks for: its leading digits, at least 60;
// an empty text reads as 100. Text without digits counts as 0 (so 60), and
// a number beyond what the record holds as the largest it holds.
int FrameIntervalFromText(std::string_view text);

} // namespace vantorix
