/*
 * Reads pictures and animations into screen frames and writes frames out as a picture or an AVI
 * video, through a codec module that is loaded with dlopen on first use. Each read opens the file
 * itself, checks what it can from the header before the codec is loaded, and then hands the codec
 * the opened descriptor through /proc/self/fd. Decoded RGB images become fully drawn frames, and
 * frames become RGB images for export. Exported bytes reach the target only through
 * writeFileBytes, whether the codec produced them in memory or in a temporary file.
 */
#include "picture_io.h"

#include <algorithm>
#include <dlfcn.h>
#include <unistd.h>
#include <mutex>

#include "image_header.h"
#include "picture_codec.h"
#include "platform/debug_line.h"
#include "platform/folders.h"
#include "platform/regular_file.h"
#include "profiles/json_file.h"

namespace vantorix {
namespace {

namespace codec = picture_codec;

constexpr int kMillisecondsPerSecond = 1000;
// Far above what the frame lists make: a few hundred frames of a small screen.
constexpr std::size_t kMaxVideoBytes = 256u * 1024u * 1024u;

bool tooLarge(const PixelSize& size)
{
    // Each side is checked alone before the pixel count, so a zero, negative or huge side is
    // refused.
    return size.width <= 0 || size.height <= 0 || size.width > kMaxImportPixels || size.height > kMaxImportPixels ||
           size.pixels() > kMaxImportPixels;
}

// Where the module may be: beside the program (a build), under the
// installation's library folder, or where this build put it (tests run from
// a folder of their own). Never a folder taken from the environment.
std::vector<std::filesystem::path> codecCandidates()
{
    const std::filesystem::path exe = ExecutableFolder();
    return {exe / VANTORIX_PICTURE_CODEC_NAME,
            exe.parent_path() / VANTORIX_INSTALL_LIBDIR / "vantorix" / VANTORIX_PICTURE_CODEC_NAME,
            VANTORIX_PICTURE_CODEC_BUILT};
}

const codec::Codec* loadCodec()
{
    // Candidates are tried in order; the first one that loads and has this build's version wins.
    for (const std::filesystem::path& candidate : codecCandidates()) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(candidate, error))
            continue;
        // Kept for the program's life: OpenCV's threads and its codecs'
        // registrations do not survive an unload.
        void* module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            debugLinef("picture codec: %s", ::dlerror());
            continue;
        }
        using Entry = const codec::Codec* (*)();
        const auto entry = reinterpret_cast<Entry>(::dlsym(module, codec::kEntryPoint));
        const codec::Codec* found = entry ? entry() : nullptr;
        if (found && found->version == codec::kPictureCodecVersion) {
            debugLinef("picture codec: %s", candidate.c_str());
            return found;
        }
        // A module of another version stays loaded but unused, and the search goes on.
        debugLinef("picture codec: %s is not this build's module", candidate.c_str());
    }
    debugLine("picture codec: no module found; pictures cannot be read or written");
    return nullptr;
}

// Loaded the first time a picture is read or written.
const codec::Codec* pictureCodec()
{
    static std::once_flag once;
    static const codec::Codec* loaded = nullptr;
    // call_once also keeps a failed load: null is returned for the rest of the program's life
    // without another search.
    std::call_once(once, [] { loaded = loadCodec(); });
    return loaded;
}

codec::Target targetOf(const ScreenGeometry& geometry)
{
    return {geometry.width, geometry.height, geometry.turned};
}

// Every cell drawn, in the picture's colours.
ScreenFrame frameOf(const codec::RgbImage& image)
{
    ScreenFrame frame(image.width, image.height);
    const std::uint8_t* pixel = image.rgb.data();
    for (int row = 0; row < image.height; ++row)
        for (int column = 0; column < image.width; ++column, pixel += 3)
            frame.setCell(row, column, {{pixel[0], pixel[1], pixel[2]}, true});
    return frame;
}

codec::RgbImage imageOf(const ScreenFrame& frame)
{
    codec::RgbImage image{frame.width(), frame.height(), {}};
    image.rgb.reserve(frame.cells().size() * 3);
    for (const ScreenCell& cell : frame.cells())
        image.rgb.insert(image.rgb.end(), {cell.colour.red, cell.colour.green, cell.colour.blue});
    return image;
}

ScreenImport failed(ImportError error)
{
    ScreenImport result;
    result.error = error;
    return result;
}

ScreenImport importOf(const codec::Decoded& decoded)
{
    // A failure text is logged before the outcome is mapped.
    if (!decoded.failure.empty())
        debugLine(decoded.failure);
    switch (decoded.outcome) {
    case codec::Outcome::Unreadable:
        return failed(ImportError::Unreadable);
    case codec::Outcome::TooLarge:
        return failed(ImportError::TooLarge);
    case codec::Outcome::Done:
        break;
    }
    ScreenImport result;
    result.scaled = decoded.scaled;
    result.frames.reserve(decoded.frames.size());
    for (const codec::RgbImage& image : decoded.frames)
        result.frames.push_back(frameOf(image));
    return result;
}

// The decoders are handed the file we checked, by its descriptor: the path
// could be swapped for a FIFO between the check and their open.
std::string openedPath(const UniqueFd& file)
{
    // Valid only while `file` stays open, which it does until the read returns.
    return "/proc/self/fd/" + std::to_string(file.get());
}

bool written(const codec::Encoded& encoded)
{
    if (!encoded.failure.empty())
        debugLine(encoded.failure);
    return encoded.written;
}

} // namespace

ScreenImport ReadPicture(const std::filesystem::path& path, const ScreenGeometry& geometry)
{
    const UniqueFd file = openRegularFile(path);
    if (!file.valid())
        return failed(ImportError::Unreadable);
    const ImageHeader header = ReadImageHeader(file.get());
    // Only PNG, BMP and JPEG count as pictures; any other header, or one without a size, is
    // Unreadable before the codec loads.
    const bool picture = header.format == ImageFormat::Png || header.format == ImageFormat::Bmp ||
                         header.format == ImageFormat::Jpeg;
    if (!picture || !header.size)
        return failed(ImportError::Unreadable);
    if (tooLarge(*header.size))
        return failed(ImportError::TooLarge);
    const codec::Codec* codec = pictureCodec();
    if (!codec)
        return failed(ImportError::Unreadable);
    return importOf(codec->readPicture(openedPath(file), targetOf(geometry)));
}

ScreenImport ReadAnimation(const std::filesystem::path& path, const ScreenGeometry& geometry, std::size_t maxFrames)
{
    const UniqueFd file = openRegularFile(path);
    if (!file.valid())
        return failed(ImportError::Unreadable);
    const ImageHeader header = ReadImageHeader(file.get());
    // Only a GIF's header is checked here; for other files the codec refuses sizes over
    // kMaxImportPixels.
    if (header.format == ImageFormat::Gif) {
        if (!header.size || tooLarge(*header.size))
            return failed(ImportError::TooLarge);
        if (!header.complete)
            return failed(ImportError::Unreadable);
    }
    const codec::Codec* codec = pictureCodec();
    if (!codec)
        return failed(ImportError::Unreadable);
    ScreenImport result =
        importOf(codec->readAnimation(openedPath(file), targetOf(geometry), maxFrames, kMaxImportPixels));
    // A readable file that gives no frames is Unreadable; a limit of 0 may return an empty
    // success.
    if (result.error == ImportError::None && result.frames.empty() && maxFrames > 0)
        return failed(ImportError::Unreadable);
    return result;
}

bool WritePicture(const std::filesystem::path& path, const ScreenFrame& frame)
{
    if (!isRegularFileOrMissing(path)) {
        debugLinef("picture export: %s is not a regular file", path.c_str());
        return false;
    }
    const codec::Codec* codec = pictureCodec();
    if (!codec)
        return false;
    const codec::Encoded encoded = codec->encodePicture(path.extension().string(), imageOf(frame));
    // Empty bytes count as failure, so the target is never written empty.
    if (!written(encoded) || encoded.bytes.empty())
        return false;
    return writeFileBytes(path, std::string_view(reinterpret_cast<const char*>(encoded.bytes.data()), encoded.bytes.size()));
}

bool WriteVideo(const std::filesystem::path& path, std::span<const ScreenFrame> frames, int intervalMs)
{
    if (!isRegularFileOrMissing(path)) {
        debugLinef("video export: %s is not a regular file", path.c_str());
        return false;
    }
    const codec::Codec* codec = pictureCodec();
    if (frames.empty() || !codec)
        return false;
    std::vector<codec::RgbImage> images;
    images.reserve(frames.size());
    for (const ScreenFrame& frame : frames)
        images.push_back(imageOf(frame));
    // Milliseconds between frames become frames per second: 200 ms gives 5. An interval of 0 or
    // less counts as 1 ms, giving 1000.
    const double fps = static_cast<double>(kMillisecondsPerSecond) / std::max(intervalMs, 1);
    // The encoder writes a file of its own and tells no failed write; it
    // goes to a fresh file beside the target, and its bytes reach the
    // target through the checked writer.
    const std::filesystem::path temporary = path.parent_path() / (".vantorix-video-" + std::to_string(::getpid()) + ".avi");
    std::error_code ignored;
    // Any leftover file of that name is removed first, so the bytes read back come only from this
    // encode.
    std::filesystem::remove(temporary, ignored);
    const bool encoded = written(codec->writeVideo(temporary.string(), images, fps));
    const FileBytes video = encoded ? readRegularFile(temporary, kMaxVideoBytes) : FileBytes{};
    // The temporary file is removed whether or not it was read.
    std::filesystem::remove(temporary, ignored);
    return video.state == FileRead::Read && !video.bytes.empty() && writeFileBytes(path, video.bytes);
}

} // namespace vantorix
