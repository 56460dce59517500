#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace vantorix {

struct PixelSize {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t pixels() const { return width * height; }
};

enum class ImageFormat { Unknown, Gif, Png, Bmp, Jpeg };

// What a picture or animation file's header says, read without decoding
// anything: the format by its signature and, for the formats we know, the
// size of its canvas. A file too short for its header reads as Unknown.
struct ImageHeader {
    ImageFormat format = ImageFormat::Unknown;
    std::optional<PixelSize> size;
    bool complete = true; // a GIF ends with its trailer byte
};
// The header of the regular file open on `file` (see regular_file.h).
ImageHeader ReadImageHeader(int file);

} // namespace vantorix
