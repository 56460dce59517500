/*
 * Tests ColourOptionFile, which reads and writes a "coloroptioninfo" section holding a preset
 * list, a selected preset index and a list of custom colour slots. Loading prefers the user file
 * and falls back to the default file, writing it into the user path. An unreadable user file is
 * renamed aside and reported. Each save rewrites only its own half of the section. Two free
 * functions, colourText and colourOfText, convert colours to and from text, and readChannelEdit
 * clamps a typed channel value.
 */
#include "lighting/colour_options.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "profiles/file_problems.h"
#include "profiles/json_file.h"

namespace vantorix {
namespace {

using Slot = ColourOptionFile::Slot;

class ColourOptionFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and test name keep concurrent test runs from sharing a directory.
        root = std::filesystem::temp_directory_path()
               / ("vantorix-colour-options-" + std::to_string(::getpid()) + "-"
                  + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "user");
        std::filesystem::create_directories(root / "default");
        setFileProblemSink([this](const FileProblemReport&) { ++problems; });
    }
    void TearDown() override
    {
        setFileProblemSink(nullptr);
        std::filesystem::remove_all(root);
    }

    static void write(const std::filesystem::path& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string read(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // Each call builds a new ColourOptionFile over the same directories, so nothing is carried in
    // memory between load and save calls.
    ColourOptionFile file() const { return {root / "user", root / "default"}; }

    std::filesystem::path root;
    int problems = 0;
};

// The third slot has no "color", and the file has no preset list, only the selected preset index.
const char kDefaultCopy[] = R"({
   "coloroptioninfo" : {
      "palletDialogcoloroption_selectitem" : 7,
      "palletDialogcollectcoloroption" : [
         { "color" : "FFFFFFFF", "UserData" : "" },
         { "color" : "FF102030", "UserData" : "1" },
         { "UserData" : "1" }
      ]
   }
})";

TEST_F(ColourOptionFileTest, MissingUserFileIsReplacedByTheDefaultCopyUnchanged)
{
    write(file().defaultPath(), kDefaultCopy);
    const ColourOptionFile::Loaded loaded = file().load();
    EXPECT_EQ(loaded.presetIndex, 7);
    EXPECT_EQ(loaded.customSlots[0], (Slot{0xFFFFFFFFu, ""}));
    EXPECT_EQ(loaded.customSlots[1], (Slot{0xFF102030u, "1"}));
    // An entry without a colour leaves its slot as the layout made it.
    EXPECT_FALSE(loaded.customSlots[2].has_value());
    // A file without a preset list loads with hasSlotTarget false.
    EXPECT_FALSE(loaded.hasSlotTarget);
    // The user file holds the default re-serialised by jsonFileText, so it is compared with that
    // form rather than the raw default text.
    EXPECT_EQ(read(file().userPath()), jsonFileText(readjsonFile(file().defaultPath())));
}

TEST_F(ColourOptionFileTest, UnreadableUserFileIsSetAsideAndTheDefaultTaken)
{
    write(file().defaultPath(), kDefaultCopy);
    write(file().userPath(), "{ \"coloroptioninfo\" : [ 1, 2");
    const ColourOptionFile::Loaded loaded = file().load();
    EXPECT_EQ(loaded.presetIndex, 7);
    EXPECT_EQ(problems, 1);
    int setAside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(root / "user"))
        setAside += entry.path().filename().string().starts_with(std::string(ColourOptionFile::kFileName) + ".bad-");
    EXPECT_EQ(setAside, 1);
    EXPECT_EQ(read(file().userPath()), jsonFileText(readjsonFile(file().defaultPath())));
}

TEST_F(ColourOptionFileTest, WrongTypesAndBothFilesMissingLoadNothing)
{
    const ColourOptionFile::Loaded none = file().load();
    EXPECT_FALSE(none.presetIndex.has_value());
    EXPECT_FALSE(none.hasSlotTarget);
    // With neither file present, load creates no user file.
    EXPECT_FALSE(std::filesystem::exists(file().userPath()));

    // A string selection index and a slot list that is an object rather than an array both load as
    // absent.
    write(file().userPath(), R"({ "coloroptioninfo" : { "palletDialogcoloroption_selectitem" : "4",
        "palletDialogcollectcoloroption" : { "color" : "FF000000" } } })");
    const ColourOptionFile::Loaded odd = file().load();
    EXPECT_FALSE(odd.presetIndex.has_value());
    for (const auto& slot : odd.customSlots)
        EXPECT_FALSE(slot.has_value());
}

TEST_F(ColourOptionFileTest, EachSaveKeepsTheOtherHalf)
{
    std::vector<std::optional<std::uint32_t>> presets(ColourOptionFile::kPresetCount);
    presets[0] = 0xFFFF0000u;
    presets[3] = 0xFF00FF00u; // 1, 2 and the rest: controls the layout lacks
    std::vector<std::optional<Slot>> entries(ColourOptionFile::kSlotCount);
    entries[0] = Slot{0xFF0A0B0Cu, "1"};
    entries[1] = Slot{0xFFFFFFFFu, ""};

    // Slots are saved first and presets second. The second save must keep the first save's slot
    // entries, and absent presets are written as JSON null.
    ASSERT_TRUE(file().saveSlots(entries, 0));
    ASSERT_TRUE(file().savePresets(presets, 3));
    const Json::Value document = readjsonFile(file().userPath());
    const Json::Value& section = document["coloroptioninfo"];
    EXPECT_EQ(section["palletDialogcoloroption"][0]["color"].asString(), "FFFF0000");
    EXPECT_TRUE(section["palletDialogcoloroption"][1].isNull());
    EXPECT_EQ(section["palletDialogcoloroption"][3]["color"].asString(), "FF00FF00");
    EXPECT_EQ(section["palletDialogcoloroption_selectitem"].asInt(), 3);
    EXPECT_EQ(section["palletDialogcollectcoloroption"][0]["color"].asString(), "FF0A0B0C");
    EXPECT_EQ(section["palletDialogcollectcoloroption"][0]["UserData"].asString(), "1");
    EXPECT_EQ(section["palletDialogcollectcoloroption"][1]["UserData"].asString(), "");

    const ColourOptionFile::Loaded loaded = file().load();
    EXPECT_EQ(loaded.customSlots[0], (Slot{0xFF0A0B0Cu, "1"}));
    EXPECT_EQ(loaded.presetIndex, 3);
    // After both saves the user file loads with hasSlotTarget true, unlike the default copy above.
    EXPECT_TRUE(loaded.hasSlotTarget);
}

// colourText writes eight upper-case hex digits. colourOfText reads leading hex digits in either
// case and stops at the first other character, so "12zz" gives 0x12 and "zz" or an empty string
// gives 0.
TEST(ColourTextTest, EightUpperCaseDigitsAndTheirLeadingDigitsBack)
{
    struct Row {
        std::uint32_t colour;
        const char* text;
    };
    for (const Row& row : {Row{0xFF102030u, "FF102030"}, Row{0x00000000u, "00000000"}, Row{0xFFABCDEFu, "FFABCDEF"}}) {
        EXPECT_EQ(colourText(row.colour), row.text);
        EXPECT_EQ(colourOfText(row.text), row.colour);
    }
    struct Read {
        const char* text;
        std::uint32_t colour;
    };
    for (const Read& row : {Read{"ff00ff", 0xFF00FFu}, Read{"12zz", 0x12u}, Read{"zz", 0u}, Read{"", 0u},
                            Read{"FFFFFFFFFF", 0xFFFFFFFFu}})
        EXPECT_EQ(colourOfText(row.text), row.colour) << row.text;
}

TEST(ChannelEditTest, AboveTheTopIsTheTopAndEmptyIsZero)
{
    struct Row {
        const char* text;
        std::uint8_t value;
        std::optional<std::string> shown;
    };
    // Values above 255, even ones too large for an int, read as 255 and set shown to "255". Empty
    // text reads as 0 with shown "0". Text that needs no correction, including "12x" read as 12,
    // leaves shown empty.
    const Row rows[] = {
        {"16", 16, std::nullopt},   {"255", 255, std::nullopt}, {"256", 255, "255"},
        {"300", 255, "255"},        {"99999999999", 255, "255"}, {"", 0, "0"},
        {"0", 0, std::nullopt},     {"12x", 12, std::nullopt},
    };
    for (const Row& row : rows) {
        const ChannelEdit edit = readChannelEdit(row.text);
        EXPECT_EQ(edit.value, row.value) << row.text;
        EXPECT_EQ(edit.shown, row.shown) << row.text;
    }
}

} // namespace
} // namespace vantorix
