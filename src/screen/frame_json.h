#pragma once

#include <optional>

#include <json/value.h>

#include "screen_frame.h"

namespace vantorix {

// A frame file's document: "Pixel" (every cell in row-major order with
// "Red", "Green", "Blue" and "Flag"), "PenColor" and "BkGroundColor".
Json::Value FrameToJson(const ScreenFrame& frame);

// The frame a document holds, for a width x height screen; nothing when the
// document is not a frame (not an object, or no "Pixel" array). Missing
// pixels are background; colour values are held to 0..255.
std::optional<ScreenFrame> FrameFromJson(const Json::Value& document, int width, int height);

} // namespace vantorix
