// The picture codec (and OpenCV with it) is loaded on the first picture read
// or written, not at start. This test links the screen layer alone, so what
// its process maps is what the program would map.

#include <fstream>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "screen/picture_io.h"

using namespace vantorix;

namespace {

bool opencvMapped()
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("libopencv_core") != std::string::npos)
            return true;
    return false;
}

TEST(PictureCodecLoad, OpenCvComesWithTheFirstPictureAndReadsBackWhatWasWritten)
{
    ASSERT_FALSE(opencvMapped()) << "nothing read or written yet";

    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("vantorix-codec-load-" + std::to_string(::getpid()) + ".png");
    ScreenFrame frame(4, 2);
    frame.setCell(0, 0, {{10, 20, 30}, true});
    frame.setCell(1, 3, {{200, 100, 50}, true});
    ASSERT_TRUE(WritePicture(file, frame));
    EXPECT_TRUE(opencvMapped());

    const ScreenImport read = ReadPicture(file, ScreenGeometry{4, 2, 1, false});
    std::filesystem::remove(file);
    ASSERT_EQ(read.error, ImportError::None);
    ASSERT_EQ(read.frames.size(), 1u);
    EXPECT_FALSE(read.scaled);
    EXPECT_EQ(read.frames.front().cell(0, 0).colour, (PixelColour{10, 20, 30}));
    EXPECT_EQ(read.frames.front().cell(1, 3).colour, (PixelColour{200, 100, 50}));
    EXPECT_EQ(read.frames.front().cell(1, 0).colour, kWhite);
}

} // namespace
