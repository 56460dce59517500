#include "image_header.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace vantorix {
namespace {

// Enough of the file for every header we read; a JPEG's frame header may sit
// after large metadata blocks, which are skipped by their lengths.
constexpr std::size_t kHeadBytes = 64;
constexpr std::size_t kJpegScanLimit = 1u << 20;

constexpr std::uint8_t kGifTrailer = 0x3B;
constexpr std::size_t kGifWidthAt = 6;  // logical screen, u16 LE
constexpr std::size_t kGifHeightAt = 8;
constexpr std::size_t kPngWidthAt = 16; // IHDR, u32 BE
constexpr std::size_t kPngHeightAt = 20;
constexpr std::size_t kBmpWidthAt = 18; // i32 LE; a negative height is top-down
constexpr std::size_t kBmpHeightAt = 22;

std::uint32_t le16(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return b[at] | b[at + 1] << 8;
}
std::uint32_t be16(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return b[at] << 8 | b[at + 1];
}
std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return std::uint32_t{b[at]} << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}
std::int32_t le32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return static_cast<std::int32_t>(std::uint32_t{b[at]} | b[at + 1] << 8 | b[at + 2] << 16 |
                                     std::uint32_t{b[at + 3]} << 24);
}

bool startsWith(const std::vector<std::uint8_t>& bytes, std::string_view signature)
{
    return bytes.size() >= signature.size() && std::memcmp(bytes.data(), signature.data(), signature.size()) == 0;
}

// The size in the first start-of-frame marker (any SOFn but the table and
// arithmetic-coding markers that share the range).
std::optional<PixelSize> jpegSize(const std::vector<std::uint8_t>& b)
{
    std::size_t at = 2;
    while (at + 9 < b.size()) {
        if (b[at] != 0xFF)
            return std::nullopt;
        const std::uint8_t marker = b[at + 1];
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        const bool startOfFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame)
            return PixelSize{be16(b, at + 7), be16(b, at + 5)};
        at += 2 + be16(b, at + 2);
    }
    return std::nullopt;
}

} // namespace

ImageHeader ReadImageHeader(int file)
{
    ImageHeader header;
    std::vector<std::uint8_t> bytes(kJpegScanLimit);
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::pread(file, bytes.data() + filled, bytes.size() - filled, static_cast<off_t>(filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    if (bytes.size() < kHeadBytes / 2)
        return header;

    if (startsWith(bytes, "GIF87a") || startsWith(bytes, "GIF89a")) {
        header.format = ImageFormat::Gif;
        header.size = PixelSize{le16(bytes, kGifWidthAt), le16(bytes, kGifHeightAt)};
        // A cut-off file lacks the trailer that closes every GIF.
        struct stat info {};
        std::uint8_t last = 0;
        if (::fstat(file, &info) == 0 && info.st_size > 0)
            header.complete = ::pread(file, &last, 1, info.st_size - 1) == 1 && last == kGifTrailer;
        else
            header.complete = false;
    } else if (startsWith(bytes, "\x89PNG\r\n\x1a\n")) {
        header.format = ImageFormat::Png;
        header.size = PixelSize{be32(bytes, kPngWidthAt), be32(bytes, kPngHeightAt)};
    } else if (startsWith(bytes, "BM")) {
        header.format = ImageFormat::Bmp;
        const std::int64_t height = le32(bytes, kBmpHeightAt);
        header.size = PixelSize{le32(bytes, kBmpWidthAt), height < 0 ? -height : height};
    } else if (startsWith(bytes, "\xFF\xD8")) {
        header.format = ImageFormat::Jpeg;
        header.size = jpegSize(bytes);
    }
    return header;
}

} // namespace vantorix
