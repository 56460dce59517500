// `macro`, on the device folders alone and on a simulated mouse, as a user
// runs it: the same names, limits and outcomes as the macro page.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "profiles/json_file.h"
#include "profiles/json_get.h"

using namespace vantorix;

namespace {

struct Result {
    int exitCode = -1;
    std::string output; // standard output only
};

std::string readBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class MacroCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = std::filesystem::temp_directory_path()
                   / ("vantorix-macro-cli-test-" + std::to_string(::getpid()) + "-"
                      + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        std::ofstream(m_folder / "Combo.mac", std::ios::binary)
            << R"({"MacroName":"inside","Guid":"old","Version":64,"Events":[)"
               R"({"Action":"down","Button":4,"Type":10,"Delay":"120"},{"Action":"up","Button":4,"Type":10,"Delay":"0"}]})";
        std::ofstream(m_folder / "Junk.mac", std::ios::binary) << "not a macro";
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    // No terminal to answer on: a question is refused, as in a script.
    Result run(const std::string& arguments) const
    {
        const std::string command = "cd '" + m_folder.string() + "' && XDG_DATA_HOME='" + (m_folder / "data").string()
                                    + "' XDG_STATE_HOME='" + (m_folder / "state").string() + "' XDG_CONFIG_HOME='"
                                    + (m_folder / "config").string() + "' " VANTORIX_CLI " " + arguments
                                    + " </dev/null 2>/dev/null";
        Result result;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
            return result;
        char buffer[4096];
        while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
            result.output.append(buffer, got);
        const int status = pclose(pipe);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }

    std::map<std::string, std::string> deviceFiles(const std::string& device) const
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder / "data" / "Vantorix" / device))
            files[entry.path().filename().string()] = readBytes(entry.path());
        return files;
    }

    std::filesystem::path m_folder;
};

} // namespace

TEST_F(MacroCommandTest, EachActionOnTheFilesGivesThePagesNamesAndOutcomes)
{
    struct Step {
        const char* arguments;
        int exitCode;
        const char* output;
    };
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
        // The key plays macro "2"; deleting "Combo" moves it down to 0.
        {"keys set mouse 0 2", 0, ""},
        {"macro delete mouse Combo", 0, ""},
        {"macro list mouse", 0, "0 2\n"},
    };
    for (const Step& step : steps) {
        const Result result = run(step.arguments);
        EXPECT_EQ(result.exitCode, step.exitCode) << step.arguments;
        EXPECT_EQ(result.output, step.output) << step.arguments;
    }
    const Json::Value exported = readjsonFile(m_folder / "out.mac");
    EXPECT_EQ(jsonText(exported, "MacroName"), "inside") << "an imported macro keeps what it holds";
    EXPECT_EQ(jsonSize(jsonMember(exported, "Events")), 2u);

    // The selected profile plays the macro: with no one to confirm, nothing changes.
    const auto before = deviceFiles("mouse");
    EXPECT_EQ(run("macro delete mouse 2").exitCode, 1);
    EXPECT_EQ(deviceFiles("mouse"), before);
}

TEST_F(MacroCommandTest, ListAsJsonAndOnASimulatedMouse)
{
    ASSERT_EQ(run("--simulate=ms macro import ms Combo.mac").output, "Combo\n");
    const Json::Value listed = parseJsonText(run("--simulate=ms macro list ms --json").output);
    ASSERT_EQ(jsonSize(listed), 1u);
    EXPECT_EQ(jsonText(listed[0], "name"), "Combo");
    EXPECT_EQ(jsonInt(listed[0], "events"), 2);
    EXPECT_FALSE(jsonText(listed[0], "id").empty());
    EXPECT_EQ(run("macro list mouse --json").output, run("--simulate=ms macro list ms --json").output)
        << "the attached mouse edits the same files as the folder name";
    EXPECT_EQ(run("macro export mouse Combo x.mac --json").exitCode, 2);
}
