/*
 * Checks reading macros from files. MacroEventOf turns one JSON event into the device's MacroEvent
 * record, ReadMacroList reads the list of names and identifiers, and ReadMacroEvents reads the
 * events from the file named by an identifier. The fixture gives each test an empty folder under
 * the temporary directory, named with the process id, and removes it afterwards. A missing file
 * reads as an empty result, while a broken file or an identifier reaching outside the folder gives
 * nullopt.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "macros/macro_file.h"
#include "macros/macro_list.h"
#include "profiles/json_file.h"

using namespace vantorix;

namespace {

class MacroFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Removing the folder first clears anything left over from an earlier run with the same
        // process id.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    void writeText(const std::string& name, const std::string& text)
    {
        // Binary mode writes the text byte for byte, with no newline translation.
        std::ofstream(folder / name, std::ios::binary) << text;
    }

    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vantorix-macro-files-" + std::to_string(::getpid()));
};

} // namespace

TEST(MacroEventTest, EventsBecomeTheDevicesRecords)
{
    struct Row {
        const char* json;
        MacroEvent expected;
    };
    const Row rows[] = {
        {R"({"Action":"down","Button":4,"Type":10,"Delay":"25"})", {25, 10, KeyAction::Down, 4}},
        {R"({"Action":"up","Button":1,"Type":1,"Delay":"0"})", {0, 1, KeyAction::Up, 1}},
        // Other tools wrote the delay as a number.
        {R"({"Action":"down","Button":2,"Type":9,"Delay":300})", {300, 9, KeyAction::Down, 2}},
        // Only "down" presses; the type keeps its 7 bits, the eighth is the press mark.
        {R"({"Action":"DOWN","Button":5,"Type":255,"Delay":"1"})", {1, 0x7F, KeyAction::Up, 5}},
        // A delay past the field is held at its largest value, not cut to 4464.
        {R"({"Action":"up","Button":0,"Type":4,"Delay":"70000"})", {65535, 4, KeyAction::Up, 0}},
        {R"({"Action":"up","Button":0,"Type":4,"Delay":"-5"})", {0, 4, KeyAction::Up, 0}},
        {R"({"Action":"up","Button":0,"Type":4,"Delay":"soon"})", {0, 4, KeyAction::Up, 0}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(MacroEventOf(parseJsonText(row.json)), row.expected) << row.json;
}

TEST_F(MacroFilesTest, AMissingListIsEmptyAndAnUnreadableOneIsUnknown)
{
    const std::optional<MacroList> missing = ReadMacroList(folder / kMacroListFileName);
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->empty());

    // The list's file name is macro.config, which is the name kMacroListFileName points at here.
    writeText("macro.config", "{ not json");
    EXPECT_FALSE(ReadMacroList(folder / kMacroListFileName)) << "a broken list must not read as no macros";

    writeText("macro.config", R"({"MacroInfo":[{"MacroName":"a","Guid":"g1"},{"MacroName":"b","Guid":"g2"}]})");
    const std::optional<MacroList> list = ReadMacroList(folder / kMacroListFileName);
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, (MacroList{{"a", "g1"}, {"b", "g2"}}));
}

TEST_F(MacroFilesTest, MacroEventsComeFromTheFileNamedByTheIdentifier)
{
    // A macro file is the identifier followed by ".mac".
    writeText("g1.mac", R"({"MacroName":"a","Guid":"g1","Version":64,"Events":[
        {"Action":"down","Button":4,"Type":10,"Delay":"10"},
        {"Action":"up","Button":4,"Type":10,"Delay":"20"}]})");
    const std::optional<MacroEvents> events = ReadMacroEvents(folder, "g1");
    ASSERT_TRUE(events);
    EXPECT_EQ(*events, (MacroEvents{{10, 10, KeyAction::Down, 4}, {20, 10, KeyAction::Up, 4}}));

    // An identifier with no file gives an empty list of events rather than nullopt.
    const std::optional<MacroEvents> missing = ReadMacroEvents(folder, "gone");
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->empty());

    // Both "../g1" and an empty identifier give nullopt, even though g1.mac exists in the folder.
    EXPECT_FALSE(ReadMacroEvents(folder, "../g1")) << "an identifier that leaves the folder names no macro";
    EXPECT_FALSE(ReadMacroEvents(folder, ""));
}
