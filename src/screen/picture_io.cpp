#include "picture_io.h"

#include <algorithm>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "image_header.h"
#include "platform/debug_line.h"

namespace vantorix {
namespace {

constexpr int kMillisecondsPerSecond = 1000;

bool tooLarge(const PixelSize& size)
{
    return size.width <= 0 || size.height <= 0 || size.width > kMaxImportPixels || size.height > kMaxImportPixels ||
           size.pixels() > kMaxImportPixels;
}

// Turned and scaled as the screen wants it, then taken cell by cell (the
// picture's blue, green, red to the cell's red, green, blue).
ScreenFrame frameOf(cv::Mat image, const ScreenGeometry& geometry, bool& scaled)
{
    if (geometry.turned) {
        cv::transpose(image, image);
        cv::flip(image, image, 0);
    }
    if (image.cols != geometry.width || image.rows != geometry.height) {
        cv::Mat resized;
        cv::resize(image, resized, cv::Size(geometry.width, geometry.height), 0, 0, cv::INTER_NEAREST);
        image = resized;
        scaled = true;
    }
    ScreenFrame frame(geometry.width, geometry.height);
    for (int row = 0; row < geometry.height; ++row) {
        const auto* line = image.ptr<cv::Vec3b>(row);
        for (int column = 0; column < geometry.width; ++column) {
            const cv::Vec3b& bgr = line[column];
            frame.setCell(row, column, {{bgr[2], bgr[1], bgr[0]}, true});
        }
    }
    return frame;
}

cv::Mat imageOf(const ScreenFrame& frame)
{
    cv::Mat image(frame.height(), frame.width(), CV_8UC3);
    for (int row = 0; row < frame.height(); ++row) {
        auto* line = image.ptr<cv::Vec3b>(row);
        for (int column = 0; column < frame.width(); ++column) {
            const PixelColour colour = frame.cell(row, column).colour;
            line[column] = cv::Vec3b(colour.blue, colour.green, colour.red);
        }
    }
    return image;
}

ScreenImport failed(ImportError error)
{
    ScreenImport result;
    result.error = error;
    return result;
}

} // namespace

ScreenImport ReadPicture(const std::filesystem::path& path, const ScreenGeometry& geometry)
{
    const ImageHeader header = ReadImageHeader(path);
    const bool picture = header.format == ImageFormat::Png || header.format == ImageFormat::Bmp ||
                         header.format == ImageFormat::Jpeg;
    if (!picture || !header.size)
        return failed(ImportError::Unreadable);
    if (tooLarge(*header.size))
        return failed(ImportError::TooLarge);
    cv::Mat image;
    try {
        image = cv::imread(path.string(), cv::IMREAD_COLOR);
    } catch (const cv::Exception& e) {
        debugLine(std::string("imread: ") + e.what());
    }
    if (image.empty())
        return failed(ImportError::Unreadable);
    ScreenImport result;
    result.frames.push_back(frameOf(image, geometry, result.scaled));
    return result;
}

ScreenImport ReadAnimation(const std::filesystem::path& path, const ScreenGeometry& geometry, std::size_t maxFrames)
{
    const ImageHeader header = ReadImageHeader(path);
    if (header.format == ImageFormat::Gif) {
        if (!header.size || tooLarge(*header.size))
            return failed(ImportError::TooLarge);
        if (!header.complete)
            return failed(ImportError::Unreadable);
    }
    ScreenImport result;
    try {
        cv::VideoCapture capture(path.string(), cv::CAP_FFMPEG);
        if (!capture.isOpened())
            return failed(ImportError::Unreadable);
        const PixelSize size{static_cast<std::int64_t>(capture.get(cv::CAP_PROP_FRAME_WIDTH)),
                             static_cast<std::int64_t>(capture.get(cv::CAP_PROP_FRAME_HEIGHT))};
        if (tooLarge(size))
            return failed(ImportError::TooLarge);
        cv::Mat image;
        while (result.frames.size() < maxFrames && capture.read(image) && !image.empty())
            result.frames.push_back(frameOf(image, geometry, result.scaled));
    } catch (const cv::Exception& e) {
        debugLine(std::string("VideoCapture: ") + e.what());
        return failed(ImportError::Unreadable);
    }
    if (result.frames.empty() && maxFrames > 0)
        return failed(ImportError::Unreadable);
    return result;
}

bool WritePicture(const std::filesystem::path& path, const ScreenFrame& frame)
{
    try {
        return cv::imwrite(path.string(), imageOf(frame));
    } catch (const cv::Exception& e) {
        debugLine(std::string("imwrite: ") + e.what());
        return false;
    }
}

bool WriteVideo(const std::filesystem::path& path, std::span<const ScreenFrame> frames, int intervalMs)
{
    if (frames.empty())
        return false;
    const double fps = static_cast<double>(kMillisecondsPerSecond) / std::max(intervalMs, 1);
    try {
        cv::VideoWriter writer(path.string(), cv::CAP_FFMPEG, cv::VideoWriter::fourcc('X', 'V', 'I', 'D'), fps,
                               cv::Size(frames.front().width(), frames.front().height()), true);
        if (!writer.isOpened())
            return false;
        for (const ScreenFrame& frame : frames)
            writer.write(imageOf(frame));
        writer.release();
    } catch (const cv::Exception& e) {
        debugLine(std::string("VideoWriter: ") + e.what());
        return false;
    }
    std::error_code error;
    return std::filesystem::file_size(path, error) > 0 && !error;
}

} // namespace vantorix
