// `macro`, on the device folders alone and on a simulated mouse, as a user
// runs it: the same names, limits and outcomes as the macro page.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "profiles/json_file.h"
#include "profiles/json_get.h"

#include "cli_run.h"

using namespace vantorix;

namespace {

using vantorix::testing::CliFolderTest;
using Result = vantorix::testing::CliResult;

// Reads the whole file in binary mode into one string, so the callers compare exact bytes; a file
// that cannot be opened gives an empty string.
std::string readBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each test starts with two input files in the working folder. Combo.mac is a readable macro with
// two events, whose stored name "inside" differs from its file name. Junk.mac is not JSON at all.
class MacroCommandTest : public CliFolderTest {
protected:
    void SetUp() override
    {
        // The base setup runs before anything is written into m_folder, the folder it provides.
        CliFolderTest::SetUp();
        // The stored name "inside" differs from the file name so the tests can tell the names
        // apart: an import lists the macro as "Combo", and an export keeps "inside" inside the
        // file.
        std::ofstream(m_folder / "Combo.mac", std::ios::binary)
            << R"({"MacroName":"inside","Guid":"old","Version":64,"Events":[)"
               R"({"Action":"down","Button":4,"Type":10,"Delay":"120"},{"Action":"up","Button":4,"Type":10,"Delay":"0"}]})";
        std::ofstream(m_folder / "Junk.mac", std::ios::binary) << "not a macro";
    }
    // No terminal to answer on: a question is refused, as in a script.
    Result run(const std::string& arguments) const
    {
        // Standard input comes from /dev/null, so a confirmation question reads end of input and
        // is refused. The command runs from m_folder, so relative names such as Combo.mac or
        // out.mac resolve there. Only standard output is kept, so a step's expected output
        // excludes error messages.
        return vantorix::testing::runCli(arguments + " </dev/null", "cd '" + m_folder.string() + "' && " + homeFolders(),
                                         vantorix::testing::CliStreams::OutputOnly);
    }

    // Maps each file name in the device's folder to its bytes. Comparing two such maps catches any
    // change, added file or removed file.
    std::map<std::string, std::string> deviceFiles(const std::string& device) const
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder / "data" / "Vantorix" / device))
            files[entry.path().filename().string()] = readBytes(entry.path());
        return files;
    }
};

} // namespace

TEST_F(MacroCommandTest, EachActionOnTheFilesGivesThePagesNamesAndOutcomes)
{
    struct Step {
        const char* arguments;
        int exitCode;
        const char* output;
    };
    // The steps run in order and each builds on the last. The first import is named "Combo" after
    // its file, and the same file imported again becomes "2". Export finds "combo" in any letter
    // case. A wrong argument count exits with 2, and a name that is not there exits with 1.
    // Deleting "Combo" (index 0) leaves "2" at index 0.
    const Step steps[] = {
        {"macro list mouse", 0, ""},
        {"macro import mouse Combo.mac", 0, "Combo\n"},
        {"macro import mouse Combo.mac", 0, "2\n"},
        {"macro import mouse Junk.mac", 1, ""},
        {"macro list mouse", 0, "0 Combo\n1 2\n"},
        {"macro export mouse combo out.mac", 0, ""},
        {"macro export mouse nothing out2.mac", 1, ""},
        {"macro delete mouse nothing", 1, ""},
        {"macro list mouse extra", 2, ""},
        {"macro import mouse", 2, ""},
        {"macro rename mouse a b", 2, ""},
        // The back button plays macro "2" (the left button may not: it is the
        // mouse's only one); deleting "Combo" moves it down to 0.
        {"keys set mouse 4 2", 0, ""},
        {"macro delete mouse Combo", 0, ""},
        {"macro list mouse", 0, "0 2\n"},
    };
    // Both the exit code and the exact standard output must match, so an extra printed line also
    // fails the step.
    for (const Step& step : steps) {
        const Result result = run(step.arguments);
        EXPECT_EQ(result.exitCode, step.exitCode) << step.arguments;
        EXPECT_EQ(result.output, step.output) << step.arguments;
    }
    // The step "export mouse combo out.mac" wrote this file into m_folder.
    const Json::Value exported = readjsonFile(m_folder / "out.mac");
    EXPECT_EQ(jsonText(exported, "MacroName"), "inside") << "an imported macro keeps what it holds";
    EXPECT_EQ(jsonSize(jsonMember(exported, "Events")), 2u);

    // The selected profile plays the macro: with no one to confirm, nothing changes.
    const auto before = deviceFiles("mouse");
    // Key 4 of the selected profile plays macro "2", so deleting it asks for confirmation. The
    // question reads /dev/null, the delete is refused with exit 1, and the byte-for-byte snapshot
    // shows that no file was touched.
    EXPECT_EQ(run("macro delete mouse 2").exitCode, 1);
    EXPECT_EQ(deviceFiles("mouse"), before);
}

// One import on the simulated mouse "ms"; the JSON row gives its name, its event count and an id
// that is not empty.
TEST_F(MacroCommandTest, ListAsJsonAndOnASimulatedMouse)
{
    ASSERT_EQ(run("--simulate=ms macro import ms Combo.mac").output, "Combo\n");
    const Json::Value listed = parseJsonText(run("--simulate=ms macro list ms --json").output);
    ASSERT_EQ(jsonSize(listed), 1u);
    EXPECT_EQ(jsonText(listed[0], "name"), "Combo");
    EXPECT_EQ(jsonInt(listed[0], "events"), 2);
    EXPECT_FALSE(jsonText(listed[0], "id").empty());
    // Equal output shows that the device name "ms" and the folder name "mouse" read the same macro
    // files.
    EXPECT_EQ(run("macro list mouse --json").output, run("--simulate=ms macro list ms --json").output)
        << "the attached mouse edits the same files as the folder name";
    // --json belongs to list only; on export it is a usage error (exit 2).
    EXPECT_EQ(run("macro export mouse Combo x.mac --json").exitCode, 2);
}

// An import takes macros only, and says what else it was given; a macro
// file that cannot be read is set aside, not listed empty and then written
// over by the next save.
TEST_F(MacroCommandTest, ImportRefusesOtherFilesAndABrokenMacroIsSetAside)
{
    std::ofstream(m_folder / "numbers.json") << "[1,2,3]";
    // A real mouse profile, exported here, is one of the wrong kinds of file that macro import
    // must refuse.
    ASSERT_EQ(run("profile export mouse profile1 mouse.json").exitCode, 0);
    std::ofstream(m_folder / "list.json") << R"({"MacroInfo":[]})";
    struct Case {
        const char* file;
        const char* says;
    };
    const Case cases[] = {
        {"numbers.json", "the file is a JSON file of another kind, not a macro"},
        {"mouse.json", "the file is a profile of a mouse, not a macro"},
        {"list.json", "the file is a macro list, not a macro"},
        {"Junk.mac", "the file is not a JSON file that can be read, not a macro"},
    };
    for (const Case& c : cases) {
        // Unlike run(), this calls runCli without CliStreams::OutputOnly, with the same folder and
        // /dev/null input, and searches the result for each refusal message.
        const Result result = vantorix::testing::runCli(std::string("macro import mouse ") + c.file + " </dev/null",
                                                        "cd '" + m_folder.string() + "' && " + homeFolders());
        EXPECT_EQ(result.exitCode, 1) << c.file << ": " << result.output;
        EXPECT_NE(result.output.find(c.says), std::string::npos) << c.file << ": " << result.output;
    }
    // None of the four refused files added a macro.
    EXPECT_EQ(run("macro list mouse").output, "");

    ASSERT_EQ(run("macro import mouse Combo.mac").exitCode, 0);
    const Json::Value rows = parseJsonText(run("macro list mouse --json").output);
    const std::filesystem::path folder = m_folder / "data" / "Vantorix" / "mouse";
    // A macro's file in the device folder is its listed id plus ".mac".
    const std::filesystem::path file = folder / (rows[0]["id"].asString() + ".mac");
    // Truncates the stored macro into JSON that cannot be parsed.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "{\"Events\": [ broken";
    // The listing still succeeds; the broken macro shows 0 events.
    EXPECT_EQ(parseJsonText(run("macro list mouse --json").output)[0]["events"].asInt(), 0);
    std::string setAside;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(file.filename().string() + ".bad-"))
            setAside = readBytes(entry.path());
    // The set-aside copy must hold the broken bytes unchanged.
    EXPECT_EQ(setAside, "{\"Events\": [ broken") << "the broken macro was not kept";
}

