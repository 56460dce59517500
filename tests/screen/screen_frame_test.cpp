/*
 * Tests the frame model and the pieces that carry frames to and from the keyboard and disk:
 * packing frames into fixed-size slots of RGB565 pixels, splitting saves among writers, reading a
 * frame interval typed as text, erasing and background changes on a ScreenFrame, the JSON form of
 * a frame, and reading the screen's geometry from the device information block. Most tests are
 * tables of inputs and expected results checked in a loop.
 */
#include <gtest/gtest.h>

#include "devicelink/screen_slot.h"
#include "screen/frame_interval.h"
#include "screen/frame_json.h"
#include "screen/frame_slots.h"
#include "screen/save_ranges.h"
#include "screen/screen_frame.h"
#include "screen/screen_geometry.h"

using namespace vantorix;

namespace {

TEST(FrameSlot, SizeIsRoundedUpToWholeBlocks)
{
    struct Row {
        int width;
        int height;
        std::size_t frames;
        std::size_t bytes;
    };
    // Each frame takes whole blocks of 32768 bytes: 80 x 40 at two bytes a pixel is 6400 bytes and
    // fits one block, while 240 x 135 is 64800 bytes and needs two, and 129 x 128 is 33024, just
    // past one.
    const Row rows[] = {
        {80, 40, 1, 32768},          // 6400 bytes of pixels
        {80, 40, 3, 3 * 32768},      // three frames, three slots
        {128, 128, 1, 32768},        // exactly one block
        {160, 80, 1, 32768},
        {240, 135, 1, 2 * 32768},    // 64800 bytes
        {129, 128, 1, 2 * 32768},    // one column over a block
    };
    for (const Row& row : rows) {
        const std::vector<ScreenFrame> frames(row.frames, ScreenFrame(row.width, row.height));
        EXPECT_EQ(FrameSlots(frames).size(), row.bytes) << row.width << "x" << row.height << " x" << row.frames;
    }
}

TEST(FrameSlot, PixelsAreRgb565HighByteFirstInRows)
{
    ScreenFrame frame(3, 2, kWhite);
    frame.setCell(0, 1, {{0xF8, 0x00, 0x00}, true}); // red: 0xF800
    frame.setCell(1, 0, {{0x00, 0xFC, 0x00}, true}); // green: 0x07E0
    // RGB565 keeps the top 5 bits of red, 6 of green and 5 of blue: 0x12 >> 3 = 2, 0x34 >> 2 = 13,
    // 0x56 >> 3 = 10. White packs to 0xFFFF.
    frame.setCell(1, 2, {{0x12, 0x34, 0x56}, true}); // 2 << 11 | 13 << 5 | 10 = 0x11AA
    const std::vector<std::uint8_t> slot = FrameSlot(frame);
    // A 3 x 2 frame is 6 pixels, 12 bytes, row by row; everything after them in the slot is zero.
    const std::vector<std::uint8_t> pixels(slot.begin(), slot.begin() + 12);
    EXPECT_EQ(pixels, (std::vector<std::uint8_t>{0xFF, 0xFF, 0xF8, 0x00, 0xFF, 0xFF,  //
                                                 0x07, 0xE0, 0xFF, 0xFF, 0x11, 0xAA}));
    EXPECT_TRUE(std::all_of(slot.begin() + 12, slot.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST(SaveRanges, SharedAmongAtMostFiveWriters)
{
    using R = IndexRange;
    struct Row {
        std::size_t count;
        std::vector<IndexRange> ranges;
    };
    // Ranges are inclusive and there are never more than five; the count is split evenly and the
    // last range takes the remainder, so 16 gives four ranges of 3 and a last one of 4, and 0
    // gives none.
    const Row rows[] = {
        {0, {}},
        {1, {R{0, 0}}},
        {5, {R{0, 0}, R{1, 1}, R{2, 2}, R{3, 3}, R{4, 4}}},
        {7, {R{0, 0}, R{1, 1}, R{2, 2}, R{3, 3}, R{4, 6}}},
        {10, {R{0, 1}, R{2, 3}, R{4, 5}, R{6, 7}, R{8, 9}}},
        {16, {R{0, 2}, R{3, 5}, R{6, 8}, R{9, 11}, R{12, 15}}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(SaveRanges(row.count), row.ranges) << row.count << " frames";
}

TEST(FrameInterval, TextReadsAsMilliseconds)
{
    struct Row {
        const char* text;
        int interval;
    };
    // Per the table, empty text gives 100, anything below 60 or without digits gives 60, leading
    // digits are read with trailing letters ignored, and values past 16 bits stop at 0xFFFF.
    const Row rows[] = {
        {"30", 60}, {"", 100}, {"60", 60}, {"59", 60}, {"250", 250},
        {"abc", 60}, {"120ms", 120}, {"99999999999", 0xFFFF},
    };
    for (const Row& row : rows)
        EXPECT_EQ(FrameIntervalFromText(row.text), row.interval) << '"' << row.text << '"';
}

TEST(ScreenFrame, RecolouringTheBackgroundKeepsDrawnCells)
{
    ScreenFrame frame(4, 2, kWhite);
    frame.setPen({10, 20, 30});
    frame.paint(0, 1);
    frame.paint(1, 3);
    frame.setBackground({1, 2, 3});
    EXPECT_EQ(frame.cell(0, 1), (ScreenCell{{10, 20, 30}, true}));
    EXPECT_EQ(frame.cell(1, 3), (ScreenCell{{10, 20, 30}, true}));
    EXPECT_EQ(frame.cell(0, 0), (ScreenCell{{1, 2, 3}, false}));
    EXPECT_EQ(frame.cell(1, 2), (ScreenCell{{1, 2, 3}, false}));
}

TEST(ScreenFrame, EraseTouchesOnlyDrawnCellsAndClearEmptiesAll)
{
    ScreenFrame frame(2, 1, kWhite);
    frame.setPen(kBlack);
    frame.paint(0, 0);
    frame.erase(0, 1); // background stays as it is
    EXPECT_EQ(frame.cell(0, 1), (ScreenCell{kWhite, false}));
    frame.erase(0, 0);
    EXPECT_EQ(frame.cell(0, 0), (ScreenCell{kWhite, false}));
    frame.paint(0, 1);
    frame.setBackground({5, 5, 5});
    // Clearing sets every cell to the current background and marks it not drawn.
    frame.clear();
    EXPECT_EQ(frame.cell(0, 1), (ScreenCell{{5, 5, 5}, false}));
}

TEST(FrameJson, RoundTripAndDamagedDocuments)
{
    ScreenFrame frame(3, 2, {9, 8, 7});
    frame.setPen({1, 2, 3});
    frame.paint(1, 2);
    const std::optional<ScreenFrame> back = FrameFromJson(FrameToJson(frame), 3, 2);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->sameCells(frame));
    EXPECT_EQ(back->pen(), frame.pen());
    EXPECT_EQ(back->background(), frame.background());
    // Pixel holds one entry per cell in row-major order, so in a 3-wide frame cell (1, 2) is entry
    // 1 * 3 + 2 = 5.
    EXPECT_EQ(FrameToJson(frame)["Pixel"].size(), 6u);
    EXPECT_EQ(FrameToJson(frame)["Pixel"][5]["Flag"].asInt(), 1);

    // A null value or an object without pixels is refused outright rather than read as a blank
    // frame.
    EXPECT_FALSE(FrameFromJson(Json::Value(), 3, 2));
    EXPECT_FALSE(FrameFromJson(Json::Value(Json::objectValue), 3, 2));
    // Too few pixels, values out of range: what is there is kept, held to 0..255.
    Json::Value shortDoc = FrameToJson(ScreenFrame(1, 1));
    shortDoc["Pixel"][0]["Red"] = 900;
    shortDoc["Pixel"][0]["Flag"] = 1;
    // A 1 x 1 document read as 2 x 2: its one pixel fills cell (0, 0) with red held to 255, and
    // the missing cells start white and not drawn.
    const std::optional<ScreenFrame> partial = FrameFromJson(shortDoc, 2, 2);
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->cell(0, 0), (ScreenCell{{255, 255, 255}, true}));
    EXPECT_EQ(partial->cell(1, 1), (ScreenCell{kWhite, false}));
}

TEST(ScreenGeometry, FromTheInformationBlock)
{
    std::array<std::uint8_t, device_info::kSize> info{};
    // A zeroed block has zero width, which reads as no screen.
    EXPECT_FALSE(ScreenGeometryOf(info)); // no screen
    info[device_info::kScreenWidthAt] = 80;
    info[device_info::kScreenHeightAt] = 40;
    info[device_info::kScreenFramesAt] = 20;
    // An orientation byte of 1 sets the turned flag.
    info[device_info::kScreenOrientationAt] = 1;
    EXPECT_EQ(ScreenGeometryOf(info), (ScreenGeometry{80, 40, 20, true}));
    info[device_info::kScreenWidthAt] = 241; // more than the editor holds
    EXPECT_FALSE(ScreenGeometryOf(info));
}

} // namespace
