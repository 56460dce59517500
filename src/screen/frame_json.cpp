/*
 * Converts a screen frame to and from a frame file's document. FrameToJson writes one pixel object
 * for each cell in cell order, then the pen and the background. FrameFromJson reverses this: it
 * sets each cell from the pixel at the same array position and leaves cells past the array's end
 * untouched.
 */
#include "frame_json.h"

#include <algorithm>

namespace vantorix {
namespace {

constexpr const char* kPixels = "Pixel";
constexpr const char* kPen = "PenColor";
constexpr const char* kBackground = "BkGroundColor";
constexpr const char* kRed = "Red";
constexpr const char* kGreen = "Green";
constexpr const char* kBlue = "Blue";
constexpr const char* kFlag = "Flag";

Json::Value colourJson(PixelColour colour)
{
    Json::Value value(Json::objectValue);
    value[kRed] = colour.red;
    value[kGreen] = colour.green;
    value[kBlue] = colour.blue;
    return value;
}

// A missing or non-numeric channel reads 0; numbers are clamped and then truncated, so 300 gives
// 255, -4 gives 0 and 12.7 gives 12.
std::uint8_t channelOf(const Json::Value& object, const char* name)
{
    const Json::Value& value = object[name];
    if (!value.isNumeric())
        return 0;
    return static_cast<std::uint8_t>(std::clamp(value.asDouble(), 0.0, 255.0));
}

PixelColour colourOf(const Json::Value& object, PixelColour fallback)
{
    // Only a non-object falls back. An object without the channel keys gives 0 for each channel,
    // so a pixel object with no colour keys is black, not background.
    if (!object.isObject())
        return fallback;
    return {channelOf(object, kRed), channelOf(object, kGreen), channelOf(object, kBlue)};
}

} // namespace

Json::Value FrameToJson(const ScreenFrame& frame)
{
    Json::Value document(Json::objectValue);
    Json::Value& pixels = document[kPixels] = Json::Value(Json::arrayValue);
    for (const ScreenCell& cell : frame.cells()) {
        Json::Value pixel = colourJson(cell.colour);
        pixel[kFlag] = cell.drawn ? 1 : 0;
        pixels.append(std::move(pixel));
    }
    document[kPen] = colourJson(frame.pen());
    document[kBackground] = colourJson(frame.background());
    return document;
}

std::optional<ScreenFrame> FrameFromJson(const Json::Value& document, int width, int height)
{
    if (!document.isObject() || !document[kPixels].isArray())
        return std::nullopt;
    const PixelColour background = colourOf(document[kBackground], kWhite);
    ScreenFrame frame(width, height, background);
    frame.setPen(colourOf(document[kPen], kBlack));
    const Json::Value& pixels = document[kPixels];
    // Pixels beyond the frame's cell count are ignored.
    const auto count = std::min<Json::ArrayIndex>(pixels.size(), static_cast<Json::ArrayIndex>(frame.cells().size()));
    for (Json::ArrayIndex i = 0; i < count; ++i) {
        const Json::Value& pixel = pixels[i];
        if (!pixel.isObject())
            continue;
        // Only a numeric value equal to 1 marks a cell drawn; 2 or the string "1" leave it
        // undrawn.
        const bool drawn = pixel[kFlag].isNumeric() && pixel[kFlag].asDouble() == 1.0;
        // Row-major: with width 8, pixel 19 goes to row 2, column 3.
        const int row = static_cast<int>(i) / width;
        const int column = static_cast<int>(i) % width;
        frame.setCell(row, column, {colourOf(pixel, background), drawn});
    }
    return frame;
}

} // namespace vantorix
