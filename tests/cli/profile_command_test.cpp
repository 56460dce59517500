// `profile`, on the device folders alone and on a simulated mouse, as a user
// runs it: the same names, limits and outcomes as the profile bar.
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "profiles/json_file.h"

#include "cli_run.h"

using vantorix::parseJsonText;
using vantorix::readjsonFile;
using vantorix::writejsonFile;

namespace {

using vantorix::testing::CliFolderTest;
using Result = vantorix::testing::CliResult;

// run() keeps only standard output, listed() parses `profile list --json`, and profileFile()
// builds the path of a profile's file from its id.
class ProfileCommandTest : public CliFolderTest {
protected:
    // Standard output only.
    Result run(const std::string& arguments) const
    {
        // Error text is left out, so a refused step's expected output is "".
        return CliFolderTest::run(arguments, vantorix::testing::CliStreams::OutputOnly);
    }

    // A failed listing is reported without stopping the test; its output is then parsed as it is.
    Json::Value listed(const std::string& device) const
    {
        const Result result = run("profile list " + device + " --json");
        EXPECT_EQ(result.exitCode, 0);
        return parseJsonText(result.output);
    }

    std::filesystem::path profileFile(const std::string& folder, const std::string& id) const
    {
        // Profile files carry the ".Json" extension with a capital J, named by the profile id.
        return m_folder / "data" / "Vantorix" / folder / (id + ".Json");
    }
};

TEST_F(ProfileCommandTest, EachActionOnTheFilesGivesTheBarsNamesAndOutcomes)
{
    struct Step {
        const char* arguments;
        int exitCode;
        const char* output;
    };
    // Traced in order. The start is one profile "profile1", and "* " marks the selected one. new
    // takes "profile2". A copy adds " copy", and a second copy of profile1 becomes "profile1 copy
    // copy". Renaming to PROFILE2 clashes with profile2 in spite of the case, so names compare
    // without case. Blank and path-like names are refused. select finds "Work" as "work".
    const Step steps[] = {
        {"profile list mouse", 0, "* profile1\n"},
        {"profile new mouse", 0, "profile2\n"},
        {"profile copy mouse", 0, "profile1 copy\n"},
        {"profile copy mouse profile1", 0, "profile1 copy copy\n"},
        {"profile rename mouse 'profile1 copy' PROFILE2", 1, ""},
        {"profile rename mouse 'profile1 copy' '  '", 1, ""},
        {"profile rename mouse 'profile1 copy' ../evil", 1, ""},
        {"profile rename mouse 'profile1 copy' Work", 0, ""},
        {"profile rename mouse nobody x", 1, ""},
        {"profile delete mouse 'profile1 copy copy'", 0, ""},
        {"profile select mouse work", 0, ""},
        {"profile list mouse", 0, "  profile1\n  profile2\n* Work\n"},
        {"profile delete mouse profile1", 0, ""},
        {"profile list mouse", 0, "  profile2\n* Work\n"},
        {"profile frob mouse", 2, ""},
        {"profile list mouse extra", 2, ""},
        {"profile new mouse --json", 2, ""},
    };
    // Each step must match both its exit code and its exact output.
    for (const Step& step : steps) {
        const Result result = run(step.arguments);
        EXPECT_EQ(result.exitCode, step.exitCode) << step.arguments;
        EXPECT_EQ(result.output, step.output) << step.arguments;
    }
    // Rows come in listing order, so the renamed "Work" is second, after profile2.
    const Json::Value rows = listed("mouse");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1]["name"].asString(), "Work");
    EXPECT_TRUE(rows[1]["selected"].asBool());
    // A rename is written into the profile's own file as "profilename", not just into the list.
    EXPECT_EQ(readjsonFile(profileFile("mouse", rows[1]["id"].asString()))["profilename"].asString(), "Work");

    // The last profile stays.
    EXPECT_EQ(run("profile delete mouse profile2").exitCode, 0);
    // With Work as the only profile left, deleting it is refused with exit 1.
    EXPECT_EQ(run("profile delete mouse Work").exitCode, 1);
}

TEST_F(ProfileCommandTest, ImportAndExportCarryTheProfileFile)
{
    ASSERT_EQ(run("profile list keyboard").exitCode, 0);
    const std::filesystem::path out = m_folder / "Game.json";
    // The export writes the stored profile unchanged, as the next equality checks.
    ASSERT_EQ(run("profile export keyboard profile1 '" + out.string() + "'").exitCode, 0);
    const std::string id = listed("keyboard")[0]["id"].asString();
    EXPECT_EQ(readjsonFile(out), readjsonFile(profileFile("keyboard", id)));

    // An import is named after its file, "Game"; a second import of the same file clashes and
    // becomes "Game(1)".
    for (const char* expected : {"Game\n", "Game(1)\n"})
        EXPECT_EQ(run("profile import keyboard '" + out.string() + "'").output, expected);
    ASSERT_TRUE(writejsonFile(m_folder / "plain.json", parseJsonText(R"({"a":1})")));
    // JSON that is not a profile is refused.
    EXPECT_EQ(run("profile import keyboard '" + (m_folder / "plain.json").string() + "'").exitCode, 1);
    // profile1, Game and Game(1); the refused file added nothing.
    EXPECT_EQ(listed("keyboard").size(), 3u);
}

TEST_F(ProfileCommandTest, SelectingOnTheAttachedMouseWritesThatProfile)
{
    ASSERT_EQ(run("profile new mouse").output, "profile2\n");
    // The second row is the new profile2, and its file is edited directly on disk.
    const std::filesystem::path file = profileFile("mouse", listed("mouse")[1]["id"].asString());
    Json::Value profile = readjsonFile(file);
    // The assertion below shows that StageActive reaches the device as its PollingRate.
    profile["Device"][0]["ReportStages"]["StageActive"] = 2;
    ASSERT_TRUE(writejsonFile(file, profile));

    // Selecting on the simulated mouse writes profile2's settings to it; `show` then reads the
    // mouse back.
    ASSERT_EQ(run("--simulate=ms profile select ms profile2").exitCode, 0);
    const Json::Value shown = parseJsonText(run("--simulate=ms show ms").output);
    EXPECT_EQ(shown["device"]["PollingRate"].asInt(), 2) << "the mouse holds the selected profile's setting";
    EXPECT_TRUE(listed("mouse")[1]["selected"].asBool());
}

// A macro of `events` key events, as the macro page saves them.
void writeMacro(const std::filesystem::path& file, int events)
{
    Json::Value macro;
    macro["MacroName"] = "Long";
    macro["Guid"] = "long";
    macro["Version"] = 64;
    // Even i gives "down" and odd i gives "up", so 600 events make 300 press-and-release pairs of
    // button 4.
    for (int i = 0; i < events; ++i) {
        Json::Value event;
        event["Action"] = i % 2 ? "up" : "down";
        event["Button"] = 4;
        event["Type"] = 10;
        event["Delay"] = "10";
        macro["Events"].append(event);
    }
    // A failed ASSERT here returns only from writeMacro, so the calling test goes on.
    ASSERT_TRUE(writejsonFile(file, macro));
}

TEST_F(ProfileCommandTest, AProfileWhoseMacrosDoNotFitIsNotWrittenToTheMouse)
{
    // The mouse keeps 2048 bytes of macros: 600 events do not fit.
    writeMacro(m_folder / "Long.mac", 600);
    // The import takes its name, "Long", from the file name.
    ASSERT_EQ(run("macro import mouse '" + (m_folder / "Long.mac").string() + "'").output, "Long\n");
    // Profile 2 plays it on the back button; the files alone, as a user
    // may have left them.
    ASSERT_EQ(run("profile new mouse").output, "profile2\n");
    // These steps use the files alone: select profile2, give its back button the macro, then
    // select profile1 again, all without a device.
    ASSERT_EQ(run("profile select mouse profile2").exitCode, 0);
    ASSERT_EQ(run("keys set mouse mouse_key_back Long").exitCode, 0);
    ASSERT_EQ(run("profile select mouse profile1").exitCode, 0);
    // The mouse on profile 1, with an effect profile 2 does not have.
    const int effect = readjsonFile(profileFile("mouse", listed("mouse")[1]["id"].asString()))["Device"][0]
                               ["LightInfo"]["SelectItem"].asInt() == 3 ? 4 : 3;
    ASSERT_EQ(run("--simulate=ms lighting ms --effect " + std::to_string(effect)).exitCode, 0);
    const Json::Value before = parseJsonText(run("--simulate=ms show ms").output)["device"];

    // The base run keeps the refusal message that the check below looks for.
    const Result refused = CliFolderTest::run("--simulate=ms profile select ms profile2");
    EXPECT_EQ(refused.exitCode, 1) << refused.output;
    EXPECT_TRUE(vantorix::testing::contains(refused.output, "its macros do not fit into the device's macro memory"))
        << refused.output;
    // The whole device state must equal the snapshot taken before the refused select.
    EXPECT_EQ(parseJsonText(run("--simulate=ms show ms").output)["device"], before) << "the mouse was written";
    // Row 0, profile1, stays selected, matching what the mouse still holds.
    EXPECT_TRUE(listed("mouse")[0]["selected"].asBool()) << "the list left the profile the mouse keeps";
}

} // namespace

// A list file that cannot be read is set aside; the profiles beside it are
// listed again under the names they carry, not replaced by a lone profile1.
TEST_F(ProfileCommandTest, AnUnreadableListIsRebuiltFromTheProfilesBesideIt)
{
    // One starting profile, seven more (profile2 to profile8), then profile3 renamed to Work,
    // which leaves the name profile3 free.
    ASSERT_EQ(run("profile list mouse").output, "* profile1\n");
    for (int i = 2; i <= 8; ++i)
        ASSERT_EQ(run("profile new mouse").exitCode, 0);
    ASSERT_EQ(run("profile rename mouse profile3 Work").exitCode, 0);
    const std::filesystem::path folder = m_folder / "data" / "Vantorix" / "mouse";
    // A profile whose name is lost, and one that shares another's name.
    Json::Value nameless(Json::objectValue);
    // A profile with no "profilename". Its id comes first in the listing order that the last
    // assertions check.
    nameless["Device"][0]["LightInfo"]["SelectItem"] = 2;
    ASSERT_TRUE(writejsonFile(folder / "2001_01_01_00_00_00_000.Json", nameless));
    Json::Value twin = nameless;
    // "work" clashes with "Work" in spite of the case; the expected names show it listed as
    // "work(1)".
    twin["profilename"] = "work";
    ASSERT_TRUE(writejsonFile(folder / "2999_01_01_00_00_00_001.Json", twin));
    // Not profiles: a broken file and the screen's frame list.
    std::ofstream(folder / "2001_01_01_00_00_00_002.Json") << "{ broken";
    std::ofstream(folder / "ScreenFrame1.json") << "{}";
    std::ofstream(folder / "ProfileList.ini") << "{\"profilelist\": [ {\"profilename\": ";

    // The listing has to cope with the broken list file left above.
    const Json::Value rows = listed("mouse");
    std::set<std::string> names;
    for (const Json::Value& row : rows)
        names.insert(row["name"].asString());
    // Ten names: the eight made above, with profile3 renamed to Work, plus the nameless file under
    // the free name profile3 and the twin as work(1).
    const std::set<std::string> expected{"profile1", "profile2", "Work",     "profile4", "profile5",
                                         "profile6", "profile7", "profile8", "profile3", "work(1)"};
    EXPECT_EQ(names, expected) << rows.toStyledString();
    // The same size as the set means that no name is listed twice.
    ASSERT_EQ(rows.size(), expected.size());
    // Each entry opens its own file; the oldest is selected.
    for (const Json::Value& row : rows)
        EXPECT_TRUE(std::filesystem::exists(profileFile("mouse", row["id"].asString()))) << row["name"].asString();
    // The first row is the nameless profile, and it is selected.
    EXPECT_TRUE(rows[0]["selected"].asBool());
    EXPECT_EQ(rows[0]["id"].asString(), "2001_01_01_00_00_00_000");
    bool setAside = false;
    // The set-aside list is named "ProfileList.ini.bad-" followed by a suffix.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        setAside |= entry.path().filename().string().starts_with("ProfileList.ini.bad-");
    EXPECT_TRUE(setAside) << "the unreadable list was not kept";
}

// An import takes profiles of its own kind of device only and says what
// else it was given; nothing of a refused file reaches the device's files.
TEST_F(ProfileCommandTest, ImportRefusesOtherDevicesProfilesAndOtherFiles)
{
    // A mouse profile, which the keyboard's import must refuse as belonging to another device.
    ASSERT_EQ(run("profile export mouse profile1 '" + (m_folder / "mouse.json").string() + "'").exitCode, 0);
    std::ofstream(m_folder / "Combo.mac") << R"({"MacroName":"Combo","Version":64,"Events":[]})";
    std::ofstream(m_folder / "numbers.json") << "[1,2,3]";
    std::ofstream(m_folder / "broken.json") << "{ broken";
    const std::filesystem::path keyboardList = m_folder / "data" / "Vantorix" / "keyboard" / "ProfileList.ini";
    ASSERT_EQ(run("profile list keyboard").exitCode, 0);
    // A real profile list, copied out so that it can be offered to import.
    std::filesystem::copy_file(keyboardList, m_folder / "ProfileList.ini");
    struct Case {
        const char* file;
        const char* says;
    };
    const Case cases[] = {
        {"mouse.json", "the file is a profile of a mouse, not a profile of this device"},
        {"Combo.mac", "the file is a macro, not a profile"},
        {"numbers.json", "the file is a JSON file of another kind, not a profile"},
        {"broken.json", "the file is not a JSON file that can be read, not a profile"},
        {"ProfileList.ini", "the file is a profile list, not a profile"},
    };
    // A snapshot of the keyboard's list; no refused import may change it.
    const auto before = readjsonFile(keyboardList);
    for (const Case& c : cases) {
        // The base run is used so that the refusal message can be searched.
        const Result result = CliFolderTest::run("profile import keyboard '" + (m_folder / c.file).string() + "'");
        EXPECT_EQ(result.exitCode, 1) << c.file << ": " << result.output;
        EXPECT_NE(result.output.find(c.says), std::string::npos) << c.file << ": " << result.output;
    }
    // The keyboard's list is unchanged after all five refusals.
    EXPECT_EQ(readjsonFile(keyboardList), before);
    // The mouse takes its own.
    EXPECT_EQ(run("profile import mouse '" + (m_folder / "mouse.json").string() + "'").output, "mouse\n");
}

// A profile whose file was lost is written again holding only its device
// settings; exported, it still carries its names and imports whole.
TEST_F(ProfileCommandTest, AProfileRebuiltAfterItsFileWasLostExportsWhole)
{
    ASSERT_EQ(run("profile list mouse").exitCode, 0);
    const std::string id = listed("mouse")[0]["id"].asString();
    // Deletes the profile's file and leaves the list entry that names it.
    std::filesystem::remove(profileFile("mouse", id));
    // Setting a key writes the lost file again, holding its "Device" settings.
    ASSERT_EQ(run("keys set mouse 1 media_play").exitCode, 0);
    ASSERT_TRUE(readjsonFile(profileFile("mouse", id)).isMember("Device"));

    const std::filesystem::path out = m_folder / "Rebuilt.json";
    ASSERT_EQ(run("profile export mouse profile1 '" + out.string() + "'").exitCode, 0);
    const Json::Value exported = readjsonFile(out);
    // The export still carries the name and id from the list entry, though the rebuilt file held
    // only device settings.
    EXPECT_EQ(exported["profilename"].asString(), "profile1");
    EXPECT_EQ(exported["profileUUID"].asString(), id);
    // The import is named after the export file, "Rebuilt", and is accepted as a whole profile.
    EXPECT_EQ(run("profile import mouse '" + out.string() + "'").output, "Rebuilt\n");
}

