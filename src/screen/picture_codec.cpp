// The OpenCV side of picture import and export, built as a module of its
// own (see picture_codec.h). It knows pixels only, not frames or files.

#include "picture_codec.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

namespace vantorix::picture_codec {
namespace {

bool tooLarge(double width, double height, std::int64_t maxPixels)
{
    // The capture reports its sides as doubles. A side of 0, which it reads when the size is
    // unknown, is refused like an oversized one; each side is checked against the limit before the
    // product is.
    const auto columns = static_cast<std::int64_t>(width);
    const auto rows = static_cast<std::int64_t>(height);
    return columns <= 0 || rows <= 0 || columns > maxPixels || rows > maxPixels || columns * rows > maxPixels;
}

// Turned and scaled as the target wants it, blue-green-red to red-green-blue.
RgbImage fitted(cv::Mat image, const Target& target, bool& scaled)
{
    // A transpose followed by a flip about the horizontal axis turns the image a quarter
    // anticlockwise, before scaling.
    if (target.turned) {
        cv::transpose(image, image);
        cv::flip(image, image, 0);
    }
    // Nearest neighbour keeps hard pixel edges. `scaled` is set, never cleared, so over an
    // animation it tells whether any frame was resized.
    if (image.cols != target.width || image.rows != target.height) {
        cv::Mat resized;
        cv::resize(image, resized, cv::Size(target.width, target.height), 0, 0, cv::INTER_NEAREST);
        image = resized;
        scaled = true;
    }
    RgbImage out{target.width, target.height, {}};
    out.rgb.resize(static_cast<std::size_t>(target.width) * static_cast<std::size_t>(target.height) * 3);
    // The Mat wraps out.rgb's buffer; because size and type already match, cvtColor writes
    // straight into it.
    cv::Mat rgb(target.height, target.width, CV_8UC3, out.rgb.data());
    cv::cvtColor(image, rgb, cv::COLOR_BGR2RGB);
    return out;
}

cv::Mat bgrOf(const RgbImage& image)
{
    // The const_cast only satisfies the Mat constructor; cvtColor reads the wrapped bytes and
    // writes a new bgr.
    const cv::Mat rgb(image.height, image.width, CV_8UC3, const_cast<std::uint8_t*>(image.rgb.data()));
    cv::Mat bgr;
    cv::cvtColor(rgb, bgr, cv::COLOR_RGB2BGR);
    return bgr;
}

Decoded refused(Outcome outcome, std::string failure = {})
{
    Decoded result;
    result.outcome = outcome;
    result.failure = std::move(failure);
    return result;
}

Decoded readPicture(const std::string& path, const Target& target)
{
    cv::Mat image;
    try {
        // OpenCV may throw on a malformed file; that becomes Unreadable, carrying its message.
        image = cv::imread(path, cv::IMREAD_COLOR);
    } catch (const cv::Exception& e) {
        return refused(Outcome::Unreadable, std::string("imread: ") + e.what());
    }
    // imread gives an empty Mat when it cannot decode the file.
    if (image.empty())
        return refused(Outcome::Unreadable);
    Decoded result;
    result.frames.push_back(fitted(image, target, result.scaled));
    return result;
}

Decoded readAnimation(const std::string& path, const Target& target, std::size_t maxFrames, std::int64_t maxPixels)
{
    Decoded result;
    try {
        cv::VideoCapture capture(path, cv::CAP_FFMPEG);
        if (!capture.isOpened())
            return refused(Outcome::Unreadable);
        // The size is checked before any frame is decoded.
        if (tooLarge(capture.get(cv::CAP_PROP_FRAME_WIDTH), capture.get(cv::CAP_PROP_FRAME_HEIGHT), maxPixels))
            return refused(Outcome::TooLarge);
        cv::Mat image;
        // Reading stops at maxFrames, at the stream's end or at an empty frame; a stream with no
        // frames still returns Done.
        while (result.frames.size() < maxFrames && capture.read(image) && !image.empty())
            result.frames.push_back(fitted(image, target, result.scaled));
    } catch (const cv::Exception& e) {
        return refused(Outcome::Unreadable, std::string("VideoCapture: ") + e.what());
    }
    return result;
}

Encoded encodePicture(const std::string& extension, const RgbImage& image)
{
    Encoded encoded;
    try {
        // The extension chooses the format.
        encoded.written = cv::imencode(extension, bgrOf(image), encoded.bytes);
    } catch (const cv::Exception& e) {
        encoded.failure = std::string("imencode: ") + e.what();
        encoded.written = false;
    }
    return encoded;
}

Encoded writeVideo(const std::string& path, const std::vector<RgbImage>& images, double framesPerSecond)
{
    // No images, or a file that cannot be opened, gives written false with no failure text.
    if (images.empty())
        return {};
    try {
        cv::VideoWriter writer(path, cv::CAP_FFMPEG, cv::VideoWriter::fourcc('X', 'V', 'I', 'D'), framesPerSecond,
                               cv::Size(images.front().width, images.front().height), true);
        if (!writer.isOpened())
            return {};
        for (const RgbImage& image : images)
            writer.write(bgrOf(image));
        // release closes the file so that the caller can read it whole.
        writer.release();
    } catch (const cv::Exception& e) {
        return {false, std::string("VideoWriter: ") + e.what(), {}};
    }
    return {true, {}, {}};
}

// The version lets the loader refuse a module from another build.
constexpr Codec kCodec{kPictureCodecVersion, readPicture, readAnimation, encodePicture, writeVideo};

} // namespace
} // namespace vantorix::picture_codec

extern "C" __attribute__((visibility("default"))) const vantorix::picture_codec::Codec* vantorix_picture_codec()
{
    // Returns a static object, so the pointer stays valid for as long as the module stays loaded.
    return &vantorix::picture_codec::kCodec;
}
