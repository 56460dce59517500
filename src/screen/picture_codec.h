#pragma once

// The interface of the picture codec module: the OpenCV decoders and
// encoders live in a module of their own that the program loads the first
// time a picture is read or written, so that OpenCV and the many libraries
// it needs are not loaded at start. Loader and module come from one build;
// kPictureCodecVersion tells a stale module apart.

#include <cstdint>
#include <string>
#include <vector>

namespace vantorix::picture_codec {

inline constexpr int kPictureCodecVersion = 2;
inline constexpr const char* kEntryPoint = "vantorix_picture_codec";

// Pixels as red, green, blue bytes, row after row.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};

// What a frame must become: turned a quarter first when `turned`, then
// scaled (nearest neighbour) to width x height.
struct Target {
    int width = 0;
    int height = 0;
    bool turned = false;
};

enum class Outcome { Done, Unreadable, TooLarge };

struct Decoded {
    Outcome outcome = Outcome::Done;
    std::vector<RgbImage> frames; // each at the target's size
    bool scaled = false;
    std::string failure; // the decoder's own words, for the debug lines
};

struct Encoded {
    bool written = false;
    std::string failure;
    std::vector<std::uint8_t> bytes; // encodePicture: the whole file
};

struct Codec {
    int version = 0;
    // A JPEG, BMP or PNG file (its header already checked) as one frame.
    Decoded (*readPicture)(const std::string& path, const Target& target) = nullptr;
    // Up to `maxFrames` frames of a GIF or AVI file; a stream whose frames
    // have more than `maxPixels` pixels or a side longer than that is refused.
    Decoded (*readAnimation)(const std::string& path, const Target& target, std::size_t maxFrames,
                             std::int64_t maxPixels) = nullptr;
    // The picture file's bytes, in memory: the caller writes them and learns
    // of every failed write (the encoders' own file writes tell none). The
    // format follows the extension (".png", ".bmp", ".jpg").
    Encoded (*encodePicture)(const std::string& extension, const RgbImage& image) = nullptr;
    // XVID in an AVI file; every image has the first one's size.
    Encoded (*writeVideo)(const std::string& path, const std::vector<RgbImage>& images, double framesPerSecond) =
        nullptr;
};

} // namespace vantorix::picture_codec

// The module's one exported symbol (named by kEntryPoint).
extern "C" const vantorix::picture_codec::Codec* vantorix_picture_codec();
