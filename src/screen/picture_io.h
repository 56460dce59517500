#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "screen_frame.h"
#include "screen_geometry.h"

namespace vantorix {

// A picture or an animation's frame larger than this is refused before
// anything is decoded: its canvas alone would need absurd memory.
constexpr std::int64_t kMaxImportPixels = 4096 * 4096;

enum class ImportError {
    None,
    Unreadable, // not a picture or video we read, cut off, or no frame in it
    TooLarge,   // the canvas exceeds kMaxImportPixels
    NoRoom,     // the frame lists hold as many frames as the screen takes
};

// Pictures turned into frames of the screen: every cell drawn, colours as
// the picture has them. `scaled` tells whether a picture had to be scaled
// (nearest neighbour) to the screen's size.
struct ScreenImport {
    ImportError error = ImportError::None;
    std::vector<ScreenFrame> frames;
    bool scaled = false;
};

// Only a regular file is read: a FIFO or a device node is Unreadable.

// A JPEG, BMP or PNG file as one frame: turned a quarter first when the
// screen says so, then scaled to the screen unless it has its size already.
ScreenImport ReadPicture(const std::filesystem::path& path, const ScreenGeometry& geometry);

// The first `maxFrames` frames of a GIF or AVI file (read with FFmpeg),
// each turned and scaled as a picture. Only those frames are decoded and
// kept, each at the screen's size. A GIF whose canvas is too large is
// refused from its header, before the decoder sees the file.
ScreenImport ReadAnimation(const std::filesystem::path& path, const ScreenGeometry& geometry, std::size_t maxFrames);

// Both writers replace the file whole, as writeFileBytes does (json_file.h),
// and refuse a target that is there but is not a regular file.

// The frame as a picture file, its format chosen by the extension. False
// when the format is unknown or the file could not be written.
bool WritePicture(const std::filesystem::path& path, const ScreenFrame& frame);

// The frames as an XVID AVI file, one frame every `intervalMs`
// milliseconds. False when the file could not be written.
bool WriteVideo(const std::filesystem::path& path, std::span<const ScreenFrame> frames, int intervalMs);

} // namespace vantorix
