/*
 * Tests KeyboardScreen, which edits a list of frames for a small screen and keeps them as JSON
 * files through a FrameStore. The store spans a data folder and a default data folder. In mode 0
 * the frame names come from ScreenFrame1.json and in mode 1 from ScreenFrame2.json; each name
 * points to a frame file. The other list's entry count is subtracted from the shared capacity.
 * Loading copies missing files from the defaults, and saving, deleting, mode changes and picture
 * or GIF imports keep the list and frame files in step. The tests pass the store to each call that
 * touches files.
 */
#include <fstream>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "gif_fixture.h"
#include "profiles/json_file.h"
#include "screen/frame_json.h"
#include "screen/keyboard_screen.h"

using namespace vantorix;

namespace {

// The screen is eight cells wide and four high, and both lists share twenty frames.
constexpr ScreenGeometry kScreen{8, 4, 20, false};

// A keyboard screen on its own data folder and default data folder.
class KeyboardScreenTest : public ::testing::Test {
protected:
    KeyboardScreenTest()
    {
        // Clears leftovers from an earlier run with the same process id before creating the
        // folders.
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(data());
        std::filesystem::create_directories(defaults());
        m_screen.setGeometry(kScreen);
        // Counts change notifications so tests can check that edits announce themselves.
        m_screen.setChanged([this] { ++m_changes; });
    }
    ~KeyboardScreenTest() override { std::filesystem::remove_all(m_root); }

    std::filesystem::path data() const { return m_root / "data"; }
    std::filesystem::path defaults() const { return m_root / "default"; }
    // Builds a new FrameStore over the two folders each time it is called.
    FrameStore store() const { return FrameStore(data(), defaults()); }

    // A frame whose cell (0, 0) is drawn in `colour`.
    static ScreenFrame marked(PixelColour colour)
    {
        ScreenFrame frame(kScreen.width, kScreen.height);
        frame.setCell(0, 0, {colour, true});
        return frame;
    }
    // Writes a list file in the form {"Frame":[{"FrameName":name},...]}, which the screen reads.
    void writeList(const std::filesystem::path& folder, const char* file, const std::vector<std::string>& names)
    {
        Json::Value list(Json::objectValue);
        list["Frame"] = Json::Value(Json::arrayValue);
        for (const std::string& name : names) {
            Json::Value entry(Json::objectValue);
            entry["FrameName"] = name;
            list["Frame"].append(entry);
        }
        ASSERT_TRUE(writejsonFile(folder / file, list));
    }
    void writeFrame(const std::filesystem::path& folder, const std::string& name, PixelColour colour)
    {
        // A frame file is named after its list entry plus ".json".
        ASSERT_TRUE(writejsonFile(folder / (name + ".json"), FrameToJson(marked(colour))));
    }
    std::vector<std::string> listNames(const char* file) const
    {
        std::vector<std::string> names;
        const Json::Value list = readjsonFile(data() / file);
        for (const Json::Value& entry : list["Frame"])
            names.push_back(entry["FrameName"].asString());
        return names;
    }
    // Frames are told apart by the colour of cell (0, 0), the cell that marked() draws.
    PixelColour mark(std::size_t index) const { return m_screen.frame(index).cell(0, 0).colour; }

    // The process id keeps separate test processes from sharing one folder.
    std::filesystem::path m_root =
        std::filesystem::temp_directory_path() / ("vantorix-keyboard-screen-" + std::to_string(::getpid()));
    KeyboardScreen m_screen;
    int m_changes = 0;
};

TEST_F(KeyboardScreenTest, LoadTakesMissingFilesFromTheDefaultsAndSkipsBadFrames)
{
    // List 1 exists only in the defaults. Its first frame file also comes from there and its
    // second from the data folder, while "bad" is unparseable and "../escape" is not a plain name,
    // so two frames load.
    writeList(defaults(), "ScreenFrame1.json", {"e_ScreenCustom1_0", "bad", "../escape", "e_ScreenCustom1_1"});
    writeFrame(defaults(), "e_ScreenCustom1_0", {1, 0, 0});
    writeFrame(data(), "e_ScreenCustom1_1", {2, 0, 0});
    std::ofstream(data() / "bad.json") << "{ not json";
    writeList(data(), "ScreenFrame2.json", {"x", "y", "z"});

    m_screen.LoadFrames(store());
    ASSERT_EQ(m_screen.frameCount(), 2u);
    EXPECT_EQ(mark(0), (PixelColour{1, 0, 0}));
    EXPECT_EQ(mark(1), (PixelColour{2, 0, 0}));
    EXPECT_EQ(m_screen.currentIndex(), 0u);
    // The other list has three entries, so 20 - 3 frames remain.
    EXPECT_EQ(m_screen.remainingCapacity(), 20 - 3);
    EXPECT_GT(m_changes, 0);
    // The defaults were copied into the data folder.
    EXPECT_TRUE(std::filesystem::exists(data() / "ScreenFrame1.json"));
    EXPECT_TRUE(std::filesystem::exists(data() / "e_ScreenCustom1_0.json"));
}

TEST_F(KeyboardScreenTest, RemainingCapacityCountsTheOtherList)
{
    struct Row {
        const char* otherList; // content of ScreenFrame2.json; nullptr: none
        int remaining;
    };
    // A missing file, or one with no "Frame" member, counts as one entry; an explicit empty array
    // counts as zero.
    const Row rows[] = {
        {nullptr, 19},                                  // no "Frame": counts one
        {R"({"Frame": []})", 20},
        {R"({"Frame": [{"FrameName": "a"}, {"FrameName": "b"}]})", 18},
        {R"({"Other": 1})", 19},
    };
    for (const Row& row : rows) {
        std::filesystem::remove(data() / "ScreenFrame2.json");
        if (row.otherList)
            std::ofstream(data() / "ScreenFrame2.json") << row.otherList;
        m_screen.LoadFrames(store());
        EXPECT_EQ(m_screen.remainingCapacity(), row.remaining) << (row.otherList ? row.otherList : "none");
        EXPECT_EQ(m_screen.frameCount(), 1u); // an empty list shows one blank frame
    }
}

TEST_F(KeyboardScreenTest, AddStopsAtTheRemainingCapacity)
{
    // Seventeen entries in the other list leave three frames. The blank loaded frame plus two
    // added frames use them up, so the third add fails.
    writeList(data(), "ScreenFrame2.json", std::vector<std::string>(17, "x"));
    m_screen.LoadFrames(store());
    ASSERT_EQ(m_screen.remainingCapacity(), 3);
    EXPECT_TRUE(m_screen.AddFrame());
    EXPECT_TRUE(m_screen.AddFrame());
    EXPECT_FALSE(m_screen.AddFrame());
    EXPECT_EQ(m_screen.frameCount(), 3u);
    // An added frame starts with every cell white and not drawn.
    EXPECT_EQ(m_screen.frame(2).cell(1, 1), (ScreenCell{kWhite, false}));
}

TEST_F(KeyboardScreenTest, DeleteRefusesTheLastFrameAndRemovesFileAndEntry)
{
    writeList(data(), "ScreenFrame1.json", {"e_ScreenCustom1_0", "e_ScreenCustom1_1", "e_ScreenCustom1_2"});
    for (int i = 0; i < 3; ++i)
        writeFrame(data(), "e_ScreenCustom1_" + std::to_string(i), {static_cast<uint8_t>(i + 1), 0, 0});
    m_screen.LoadFrames(store());
    ASSERT_TRUE(m_screen.SelectFrame(1));
    // DeleteFrame returns the deleted index and removes both its file and its list entry. Here the
    // selection goes to 0.
    EXPECT_EQ(m_screen.DeleteFrame(store()), 1);
    EXPECT_EQ(m_screen.frameCount(), 2u);
    EXPECT_EQ(m_screen.currentIndex(), 0u);
    EXPECT_FALSE(std::filesystem::exists(data() / "e_ScreenCustom1_1.json"));
    EXPECT_EQ(listNames("ScreenFrame1.json"), (std::vector<std::string>{"e_ScreenCustom1_0", "e_ScreenCustom1_2"}));

    // The frame after the gap keeps its file: an edit is saved where it was read.
    ASSERT_TRUE(m_screen.SelectFrame(1));
    m_screen.SetCurrentFrame(marked({9, 9, 9}));
    // The edit is saved to e_ScreenCustom1_2.json, the file the frame was loaded from, not to a
    // name taken from its new position 1.
    ASSERT_TRUE(m_screen.SaveFrame(store()));
    m_screen.LoadFrames(store());
    EXPECT_EQ(mark(1), (PixelColour{9, 9, 9}));

    // A new frame gets a name no frame of the list has.
    ASSERT_TRUE(m_screen.AddFrame());
    ASSERT_TRUE(m_screen.SelectFrame(2));
    m_screen.SetCurrentFrame(marked({7, 7, 7}));
    // The new frame at position 2 does not take e_ScreenCustom1_2, which is still in use, and is
    // named e_ScreenCustom1_3 instead.
    ASSERT_TRUE(m_screen.SaveFrame(store()));
    EXPECT_EQ(listNames("ScreenFrame1.json"),
              (std::vector<std::string>{"e_ScreenCustom1_0", "e_ScreenCustom1_2", "e_ScreenCustom1_3"}));

    // DeleteAllFrames leaves one frame, which keeps the first name. DeleteFrame then returns -1,
    // because the last frame cannot be removed.
    m_screen.DeleteAllFrames(store());
    EXPECT_EQ(m_screen.frameCount(), 1u);
    EXPECT_EQ(m_screen.DeleteFrame(store()), -1);
    EXPECT_EQ(listNames("ScreenFrame1.json"), (std::vector<std::string>{"e_ScreenCustom1_0"}));
    EXPECT_FALSE(std::filesystem::exists(data() / "e_ScreenCustom1_2.json"));
}

TEST_F(KeyboardScreenTest, SaveAllRewritesTheListAndEveryFrame)
{
    // An empty other list leaves all 20 frames for this list.
    writeList(data(), "ScreenFrame2.json", {});
    m_screen.LoadFrames(store());
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(m_screen.AddFrame());
    // There are seven frames: the blank one from loading plus the six added.
    for (std::size_t i = 0; i < 7; ++i) {
        ASSERT_TRUE(m_screen.SelectFrame(i));
        m_screen.SetCurrentFrame(marked({static_cast<uint8_t>(10 + i), 0, 0}));
    }
    // SaveAllFrames names the frames by position, _0 to _6, in list 1, the list for mode 0.
    ASSERT_TRUE(m_screen.SaveAllFrames(store()));
    std::vector<std::string> expected;
    for (int i = 0; i < 7; ++i)
        expected.push_back("e_ScreenCustom1_" + std::to_string(i));
    EXPECT_EQ(listNames("ScreenFrame1.json"), expected);

    // A second screen loading the same folders shows that the files, not memory, hold the edits.
    KeyboardScreen again;
    again.setGeometry(kScreen);
    again.LoadFrames(store());
    ASSERT_EQ(again.frameCount(), 7u);
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_EQ(again.frame(i).cell(0, 0).colour, (PixelColour{static_cast<uint8_t>(10 + i), 0, 0}));
}

TEST_F(KeyboardScreenTest, ModeChangeLoadsTheOtherList)
{
    writeList(data(), "ScreenFrame2.json", {"e_ScreenCustom2_0"});
    writeFrame(data(), "e_ScreenCustom2_0", {5, 5, 5});
    m_screen.LoadFrames(store());
    // Changing to the current mode returns false and does nothing.
    EXPECT_FALSE(m_screen.ChangeScreenMode(0, store()));
    ASSERT_TRUE(m_screen.ChangeScreenMode(1, store()));
    EXPECT_EQ(m_screen.mode(), 1);
    EXPECT_EQ(mark(0), (PixelColour{5, 5, 5}));
    // After the change the lists swap roles: list 2 is loaded, and list 1 has no file, so it
    // counts as one.
    EXPECT_EQ(m_screen.remainingCapacity(), 19); // list 1 has no file: counts one
}

TEST_F(KeyboardScreenTest, ImportPictureIntoTheCurrentFrameOrInPlaceOfAll)
{
    writeList(data(), "ScreenFrame2.json", {});
    m_screen.LoadFrames(store());
    ASSERT_TRUE(m_screen.AddFrame());
    ASSERT_TRUE(m_screen.SelectFrame(1));
    m_screen.SetPenColour({1, 2, 3});
    const std::filesystem::path picture = m_root / "p.png";
    // OpenCV stores pixels in BGR order, so Scalar(30, 20, 10) comes back as the colour {10, 20,
    // 30}. Cells are addressed row first, so (3, 7) is the bottom-right cell.
    ASSERT_TRUE(cv::imwrite(picture.string(), cv::Mat(4, 8, CV_8UC3, cv::Scalar(30, 20, 10))));

    // Without replace only the current frame, frame 1, takes the picture; frame 0 is untouched.
    ASSERT_EQ(m_screen.ImportImage(store(), picture, false), ImportError::None);
    EXPECT_EQ(m_screen.frameCount(), 2u);
    EXPECT_EQ(m_screen.frame(1).cell(3, 7), (ScreenCell{{10, 20, 30}, true}));
    EXPECT_EQ(m_screen.frame(1).pen(), (PixelColour{1, 2, 3})); // the frame's own colours stay
    EXPECT_EQ(m_screen.frame(0).cell(3, 7), (ScreenCell{kWhite, false}));

    // With replace, all frames give way to one frame holding the picture, and the list shrinks to
    // a single entry.
    ASSERT_EQ(m_screen.ImportImage(store(), picture, true), ImportError::None);
    EXPECT_EQ(m_screen.frameCount(), 1u);
    EXPECT_EQ(m_screen.frame(0).cell(0, 0), (ScreenCell{{10, 20, 30}, true}));
    EXPECT_EQ(listNames("ScreenFrame1.json"), (std::vector<std::string>{"e_ScreenCustom1_0"}));

    // A bad picture changes nothing, not even with "replace".
    ASSERT_TRUE(m_screen.AddFrame());
    std::ofstream(m_root / "bad.png") << "nope";
    // The unreadable picture is refused before anything is deleted, so both frames and the first
    // frame file survive.
    EXPECT_EQ(m_screen.ImportImage(store(), m_root / "bad.png", true), ImportError::Unreadable);
    EXPECT_EQ(m_screen.frameCount(), 2u);
    EXPECT_TRUE(std::filesystem::exists(data() / "e_ScreenCustom1_0.json"));
}

TEST_F(KeyboardScreenTest, GifImportFillsTheFreeFramesOnly)
{
    // With zero entries in the other list, all 20 frames are free.
    writeList(data(), "ScreenFrame2.json", std::vector<std::string>(0));
    m_screen.LoadFrames(store());
    ASSERT_EQ(m_screen.remainingCapacity(), 20);
    test::WriteGif(m_root / "a.gif", test::NumberedGif(8, 4, 50));
    // The import fills exactly the 20 free frames, and each imported frame gets its own list
    // entry.
    ASSERT_EQ(m_screen.ImportFrames(store(), m_root / "a.gif"), ImportError::None);
    EXPECT_EQ(m_screen.frameCount(), 20u);
    EXPECT_EQ(listNames("ScreenFrame1.json").size(), 20u);
    EXPECT_EQ(mark(19), (PixelColour{0, 20, 0}));

    // An oversized one changes nothing.
    test::GifPicture huge = test::NumberedGif(2, 2, 1);
    // A 12000 by 12000 canvas is refused as TooLarge, and the frame count stays at 20.
    huge.canvasWidth = huge.canvasHeight = 12000;
    test::WriteGif(m_root / "huge.gif", huge);
    EXPECT_EQ(m_screen.ImportFrames(store(), m_root / "huge.gif"), ImportError::TooLarge);
    EXPECT_EQ(m_screen.frameCount(), 20u);
}

TEST_F(KeyboardScreenTest, EditingOperationsOnOneOrAllFrames)
{
    writeList(data(), "ScreenFrame2.json", {});
    m_screen.LoadFrames(store());
    ASSERT_TRUE(m_screen.AddFrame());
    for (std::size_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(m_screen.SelectFrame(i));
        m_screen.SetCurrentFrame(marked({8, 8, 8}));
    }
    // SetBackgroundColour acts on the current frame, frame 1. It colours the undrawn cell (0, 1)
    // and leaves the drawn cell (0, 0) with its own colour.
    m_screen.SetBackgroundColour({4, 4, 4}); // frame 1
    EXPECT_EQ(m_screen.frame(1).cell(0, 0).colour, (PixelColour{8, 8, 8}));
    EXPECT_EQ(m_screen.frame(1).cell(0, 1).colour, (PixelColour{4, 4, 4}));
    // The single-frame operations touch only the current frame, while the All variants act on
    // every frame. So InvertAllFrames flips frame 1 back to normal and inverts frame 0.
    m_screen.ClearFrame();
    EXPECT_FALSE(m_screen.frame(1).cell(0, 0).drawn);
    EXPECT_TRUE(m_screen.frame(0).cell(0, 0).drawn);
    m_screen.InvertFrame();
    EXPECT_TRUE(m_screen.frame(1).inverted(2, 2));
    EXPECT_FALSE(m_screen.frame(0).inverted(2, 2));
    m_screen.InvertAllFrames();
    EXPECT_FALSE(m_screen.frame(1).inverted(2, 2));
    EXPECT_TRUE(m_screen.frame(0).inverted(2, 2));
    m_screen.ClearAllFrames();
    EXPECT_FALSE(m_screen.frame(0).cell(0, 0).drawn);
    // Only frames 0 and 1 exist, so selecting index 2 is refused.
    EXPECT_FALSE(m_screen.SelectFrame(2));
}

} // namespace
