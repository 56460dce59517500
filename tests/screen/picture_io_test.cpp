/*
 * Tests the picture and video layer against real files in a per-process temporary folder: pictures
 * are written with OpenCV or with the test GIF writer, read back through ReadPicture or
 * ReadAnimation against a fixed screen geometry, and checked cell by cell. The gradient picture
 * encodes each source position in its colour, so a wrong scaling or turning shows up as a wrong
 * colour. Error cases check both the ImportError and that no frames come back. Export tests go the
 * other way, writing with WritePicture or WriteVideo and decoding with OpenCV.
 */
#include <chrono>
#include <fstream>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include "gif_fixture.h"
#include "screen/image_header.h"
#include "screen/picture_io.h"

using namespace vantorix;
using namespace std::chrono_literals;

namespace {

// A picture whose cell (row, column) has red = column, green = row, blue = 7,
// so where each cell came from can be read back.
cv::Mat gradient(int width, int height)
{
    // OpenCV keeps channels in blue, green, red order, so Vec3b(7, row, column) below means blue
    // 7, green row and red column; both fit in a byte only for pictures up to 256 cells on a side.
    cv::Mat image(height, width, CV_8UC3);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            image.at<cv::Vec3b>(row, column) = cv::Vec3b(7, static_cast<uint8_t>(row), static_cast<uint8_t>(column));
    return image;
}

class PictureIoTest : public ::testing::Test {
protected:
    // The folder is made before each test and removed with everything in it afterwards, so files
    // left by one test never reach the next.
    PictureIoTest() { std::filesystem::create_directories(m_dir); }
    ~PictureIoTest() override { std::filesystem::remove_all(m_dir); }

    std::filesystem::path file(const std::string& name) const { return m_dir / name; }
    std::filesystem::path png(const std::string& name, const cv::Mat& image) const
    {
        const std::filesystem::path path = file(name);
        // A failed encode is reported here but the path is still returned, so the read that
        // follows fails with its own message.
        EXPECT_TRUE(cv::imwrite(path.string(), image));
        return path;
    }

    // An 8 x 4 screen with room for 20 frames that is not turned; the last field is the turned
    // flag used in TurnedScreenTransposesThenFlips.
    const ScreenGeometry m_screen{8, 4, 20, false};
    // The process id in the name keeps runs started at the same time from sharing a folder.
    std::filesystem::path m_dir =
        std::filesystem::temp_directory_path() / ("vantorix-picture-io-" + std::to_string(::getpid()));
};

TEST_F(PictureIoTest, ExactSizeIsCopiedAndAnyOtherSizeIsScaled)
{
    struct Row {
        int width;
        int height;
        bool scaled;
    };
    // Only the exact 8 x 4 size counts as unscaled; larger, smaller and one-cell-off sizes in
    // either direction all scale.
    const Row rows[] = {{8, 4, false}, {9, 4, true}, {8, 5, true}, {16, 8, true}, {4, 2, true}};
    for (const Row& row : rows) {
        const ScreenImport read = ReadPicture(png("p.png", gradient(row.width, row.height)), m_screen);
        ASSERT_EQ(read.error, ImportError::None);
        ASSERT_EQ(read.frames.size(), 1u);
        EXPECT_EQ(read.scaled, row.scaled) << row.width << "x" << row.height;
        const ScreenFrame& frame = read.frames.front();
        EXPECT_EQ(frame.width(), 8);
        EXPECT_EQ(frame.height(), 4);
        // Nearest neighbour: cell (r, c) comes from (r * h / 4, c * w / 8).
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 8; ++c) {
                const ScreenCell cell = frame.cell(r, c);
                EXPECT_TRUE(cell.drawn);
                // For the 16 x 8 row, cell (1, 3) comes from source row 1 * 8 / 4 = 2 and column 3
                // * 16 / 8 = 6, so its colour is red 6, green 2, blue 7. For 4 x 2, cell (3, 7)
                // comes from row 1, column 3.
                EXPECT_EQ(cell.colour, (PixelColour{static_cast<uint8_t>(c * row.width / 8),
                                                    static_cast<uint8_t>(r * row.height / 4), 7}))
                    << row.width << "x" << row.height << " at " << r << "," << c;
            }
    }
}

TEST_F(PictureIoTest, TurnedScreenTransposesThenFlips)
{
    // A 4 x 8 picture turns into the 8 x 4 screen without scaling.
    const ScreenGeometry turned{8, 4, 20, true};
    // The picture is 4 wide and 8 tall, the screen's size with its sides swapped, so it fits
    // exactly once turned.
    const ScreenImport read = ReadPicture(png("t.png", gradient(4, 8)), turned);
    ASSERT_EQ(read.error, ImportError::None);
    EXPECT_FALSE(read.scaled);
    // Transposed, cell (r, c) is source (c, r); flipped top to bottom, row r
    // comes from row 3 - r: source row c, column 3 - r.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(read.frames.front().cell(r, c).colour,
                      (PixelColour{static_cast<uint8_t>(3 - r), static_cast<uint8_t>(c), 7}));
}

TEST_F(PictureIoTest, BadPicturesAreRefused)
{
    // A file with a picture extension but text inside.
    std::ofstream(file("text.png")) << "not a picture at all, just some words here";
    const std::vector<uint8_t> bytes = [&] {
        std::vector<uchar> encoded;
        cv::imencode(".png", gradient(8, 4), encoded);
        // The first half of a valid PNG, so the header reads but the picture data stops early.
        return std::vector<uint8_t>(encoded.begin(), encoded.begin() + static_cast<long>(encoded.size() / 2));
    }();
    std::ofstream(file("cut.png"), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                           static_cast<std::streamsize>(bytes.size()));
    // A PNG header that claims 12000 x 12000.
    std::vector<uchar> huge;
    cv::imencode(".png", gradient(2, 2), huge);
    const uint8_t side[4] = {0x00, 0x00, 0x2E, 0xE0};
    // In a PNG the width and height are the two big-endian words at bytes 16 and 20, right after
    // the signature and the IHDR chunk's length and type; the same four bytes go into both.
    std::copy(side, side + 4, huge.begin() + 16);
    std::copy(side, side + 4, huge.begin() + 20);
    std::ofstream(file("huge.png"), std::ios::binary).write(reinterpret_cast<const char*>(huge.data()),
                                                            static_cast<std::streamsize>(huge.size()));
    struct Row {
        const char* name;
        ImportError error;
    };
    const Row rows[] = {
        {"missing.png", ImportError::Unreadable},
        {"text.png", ImportError::Unreadable},
        {"cut.png", ImportError::Unreadable},
        {"huge.png", ImportError::TooLarge},
    };
    for (const Row& row : rows) {
        const ScreenImport read = ReadPicture(file(row.name), m_screen);
        EXPECT_EQ(read.error, row.error) << row.name;
        // A refusal never carries partial frames, whatever its reason.
        EXPECT_TRUE(read.frames.empty()) << row.name;
    }
}

TEST_F(PictureIoTest, GifFramesUpToTheLimit)
{
    struct Row {
        int frames;
        std::size_t room;
        std::size_t imported;
    };
    // The number imported is the smaller of the frames in the file and the room given: all 3 of 3,
    // the first 20 of 50, the first 1 of 5.
    const Row rows[] = {{3, 20, 3}, {50, 20, 20}, {5, 1, 1}};
    for (const Row& row : rows) {
        const std::filesystem::path gif = file("a.gif");
        // Each row overwrites the same a.gif.
        test::WriteGif(gif, test::NumberedGif(8, 4, row.frames));
        const ScreenImport read = ReadAnimation(gif, m_screen, row.room);
        ASSERT_EQ(read.error, ImportError::None) << row.frames;
        ASSERT_EQ(read.frames.size(), row.imported) << row.frames << " frames, room for " << row.room;
        for (std::size_t i = 0; i < read.frames.size(); ++i)
            EXPECT_EQ(read.frames[i].cell(3, 7).colour, (PixelColour{0, static_cast<uint8_t>(i + 1), 0})) << i;
    }
}

TEST_F(PictureIoTest, OversizedGifIsRefusedFromItsHeader)
{
    // Tiny frames on a 12000 x 12000 canvas: a decoder would allocate the
    // whole canvas (432 MB) before the first frame.
    test::GifPicture format = test::NumberedGif(2, 2, 1);
    format.canvasWidth = 12000;
    format.canvasHeight = 12000;
    const std::filesystem::path gif = file("huge.gif");
    test::WriteGif(gif, format);
    const auto start = std::chrono::steady_clock::now();
    const ScreenImport read = ReadAnimation(gif, m_screen, 20);
    // The one-second bound shows the size is refused from the header rather than after decoding
    // the canvas.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(read.error, ImportError::TooLarge);
    EXPECT_TRUE(read.frames.empty());
}

TEST_F(PictureIoTest, BrokenAnimationsAreRefused)
{
    test::GifPicture cut = test::NumberedGif(8, 4, 3);
    // A three-frame GIF with its cut field set to 40, so the file ends before the frames do.
    cut.cut = 40;
    test::WriteGif(file("cut.gif"), cut);
    // Text that begins like a RIFF file but is no video.
    std::ofstream(file("junk.avi")) << "RIFF but not really a video file of any kind";
    for (const char* name : {"cut.gif", "junk.avi", "missing.gif"}) {
        const ScreenImport read = ReadAnimation(file(name), m_screen, 20);
        EXPECT_EQ(read.error, ImportError::Unreadable) << name;
        EXPECT_TRUE(read.frames.empty()) << name;
    }
}

TEST_F(PictureIoTest, AviWrittenAndReadBack)
{
    // Frames of flat colours survive the lossy codec closely enough.
    std::vector<ScreenFrame> frames;
    const PixelColour colours[] = {{200, 0, 0}, {0, 200, 0}, {0, 0, 200}};
    for (PixelColour colour : colours) {
        ScreenFrame frame(8, 4, colour);
        frames.push_back(frame);
    }
    const std::filesystem::path avi = file("a.avi");
    // 100 is the milliseconds between frames, which the writer turns into 1000 / 100 = 10 frames a
    // second.
    ASSERT_TRUE(WriteVideo(avi, frames, 100));
    cv::VideoCapture capture(avi.string(), cv::CAP_FFMPEG);
    ASSERT_TRUE(capture.isOpened());
    EXPECT_EQ(capture.get(cv::CAP_PROP_FPS), 10.0); // one frame every 100 ms
    const ScreenImport read = ReadAnimation(avi, m_screen, 20);
    ASSERT_EQ(read.error, ImportError::None);
    ASSERT_EQ(read.frames.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const PixelColour got = read.frames[i].cell(1, 1).colour;
        // The allowance of 24 per channel leaves room for the lossy codec's drift on flat colours.
        EXPECT_NEAR(got.red, colours[i].red, 24) << i;
        EXPECT_NEAR(got.green, colours[i].green, 24) << i;
        EXPECT_NEAR(got.blue, colours[i].blue, 24) << i;
    }
    // An empty frame list writes nothing and reports failure.
    EXPECT_FALSE(WriteVideo(file("none.avi"), {}, 100));
}

TEST_F(PictureIoTest, PictureExportKeepsTheCells)
{
    ScreenFrame frame(8, 4, {1, 2, 3});
    frame.setPen({250, 100, 50});
    frame.paint(2, 5);
    ASSERT_TRUE(WritePicture(file("out.png"), frame));
    const cv::Mat back = cv::imread(file("out.png").string(), cv::IMREAD_COLOR);
    ASSERT_EQ(back.cols, 8);
    ASSERT_EQ(back.rows, 4);
    // The pen {250, 100, 50} comes back as 50, 100, 250 because OpenCV reads in blue, green, red
    // order.
    EXPECT_EQ(back.at<cv::Vec3b>(2, 5), cv::Vec3b(50, 100, 250));
    EXPECT_EQ(back.at<cv::Vec3b>(0, 0), cv::Vec3b(3, 2, 1));
    // Both an unrecognised extension and a folder that does not exist make the write fail rather
    // than throw.
    EXPECT_FALSE(WritePicture(file("out.unknown"), frame));
    EXPECT_FALSE(WritePicture(m_dir / "no-such-folder" / "x.png", frame));
}

} // namespace
