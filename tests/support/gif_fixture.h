#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace vantorix::test {

// A GIF written by the tests themselves: frames of width x height colours
// (0xRRGGBB, row-major) on one palette of at most 256 colours. The picture
// data is LZW with a clear code before every pixel, so every code has nine
// bits: large, but simple and valid. `canvas` overrides the logical screen
// size in the header (a huge canvas with tiny frames); `cut` drops that
// many bytes from the end.
struct GifPicture {
    int width = 0;
    int height = 0;
    std::vector<std::vector<std::uint32_t>> frames;
    int canvasWidth = 0;  // 0: the frames' size
    int canvasHeight = 0;
    std::size_t cut = 0;
};

inline std::vector<std::uint8_t> GifBytes(const GifPicture& format)
{
    std::vector<std::uint32_t> palette;
    for (const auto& frame : format.frames)
        for (std::uint32_t colour : frame)
            if (std::find(palette.begin(), palette.end(), colour) == palette.end() && palette.size() < 256)
                palette.push_back(colour);
    palette.resize(256, 0);

    std::vector<std::uint8_t> out{'G', 'I', 'F', '8', '9', 'a'};
    auto u16 = [&](int value) {
        out.push_back(static_cast<std::uint8_t>(value & 0xFF));
        out.push_back(static_cast<std::uint8_t>(value >> 8 & 0xFF));
    };
    u16(format.canvasWidth ? format.canvasWidth : format.width);
    u16(format.canvasHeight ? format.canvasHeight : format.height);
    out.insert(out.end(), {0xF7, 0, 0}); // global palette of 256, 8 bits
    for (std::uint32_t colour : palette)
        out.insert(out.end(), {static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
                               static_cast<std::uint8_t>(colour)});
    // Loop forever (application extension), as animations do.
    out.insert(out.end(), {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0});
    for (const auto& frame : format.frames) {
        out.insert(out.end(), {0x21, 0xF9, 4, 0x04, 10, 0, 0, 0}); // 100 ms, keep the frame
        out.push_back(0x2C);
        u16(0);
        u16(0);
        u16(format.width);
        u16(format.height);
        out.push_back(0);
        out.push_back(8); // minimum code size
        std::vector<std::uint8_t> data;
        std::uint32_t bits = 0;
        int count = 0;
        auto code = [&](std::uint32_t value) {
            bits |= value << count;
            count += 9;
            while (count >= 8) {
                data.push_back(static_cast<std::uint8_t>(bits & 0xFF));
                bits >>= 8;
                count -= 8;
            }
        };
        for (std::uint32_t colour : frame) {
            code(256);
            code(static_cast<std::uint32_t>(std::find(palette.begin(), palette.end(), colour) - palette.begin()));
        }
        code(257);
        if (count > 0)
            data.push_back(static_cast<std::uint8_t>(bits & 0xFF));
        for (std::size_t at = 0; at < data.size(); at += 255) {
            const std::size_t length = std::min<std::size_t>(255, data.size() - at);
            out.push_back(static_cast<std::uint8_t>(length));
            out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                       data.begin() + static_cast<std::ptrdiff_t>(at + length));
        }
        out.push_back(0);
    }
    out.push_back(0x3B);
    out.resize(out.size() - std::min(format.cut, out.size()));
    return out;
}

inline void WriteGif(const std::filesystem::path& path, const GifPicture& format)
{
    const std::vector<std::uint8_t> bytes = GifBytes(format);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// `count` frames of one colour each: frame i is 0x000100 * (i + 1) (green
// levels), so a frame is known by its colour.
inline GifPicture NumberedGif(int width, int height, int count)
{
    GifPicture format{width, height, {}, 0, 0, 0};
    for (int i = 0; i < count; ++i)
        format.frames.emplace_back(static_cast<std::size_t>(width * height), static_cast<std::uint32_t>(0x000100 * (i + 1)));
    return format;
}

} // namespace vantorix::test
