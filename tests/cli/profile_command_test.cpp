// `profile`, on the device folders alone and on a simulated mouse, as a user
// runs it: the same names, limits and outcomes as the profile bar.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "profiles/json_file.h"

using vantorix::parseJsonText;
using vantorix::readjsonFile;
using vantorix::writejsonFile;

namespace {

struct Result {
    int exitCode = -1;
    std::string output; // standard output only
};

class ProfileCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = std::filesystem::temp_directory_path()
                   / ("vantorix-profile-cli-test-" + std::to_string(::getpid()) + "-"
                      + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    Result run(const std::string& arguments) const
    {
        const std::string command = "XDG_DATA_HOME='" + (m_folder / "data").string() + "' XDG_STATE_HOME='"
                                    + (m_folder / "state").string() + "' XDG_CONFIG_HOME='"
                                    + (m_folder / "config").string() + "' " VANTORIX_CLI " " + arguments
                                    + " 2>/dev/null";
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

    Json::Value listed(const std::string& device) const
    {
        const Result result = run("profile list " + device + " --json");
        EXPECT_EQ(result.exitCode, 0);
        return parseJsonText(result.output);
    }

    std::filesystem::path profileFile(const std::string& folder, const std::string& id) const
    {
        return m_folder / "data" / "Vantorix" / folder / (id + ".Json");
    }

    std::filesystem::path m_folder;
};

TEST_F(ProfileCommandTest, EachActionOnTheFilesGivesTheBarsNamesAndOutcomes)
{
    struct Step {
        const char* arguments;
        int exitCode;
        const char* output;
    };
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
    for (const Step& step : steps) {
        const Result result = run(step.arguments);
        EXPECT_EQ(result.exitCode, step.exitCode) << step.arguments;
        EXPECT_EQ(result.output, step.output) << step.arguments;
    }
    const Json::Value rows = listed("mouse");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1]["name"].asString(), "Work");
    EXPECT_TRUE(rows[1]["selected"].asBool());
    EXPECT_EQ(readjsonFile(profileFile("mouse", rows[1]["id"].asString()))["profilename"].asString(), "Work");

    // The last profile stays.
    EXPECT_EQ(run("profile delete mouse profile2").exitCode, 0);
    EXPECT_EQ(run("profile delete mouse Work").exitCode, 1);
}

TEST_F(ProfileCommandTest, ImportAndExportCarryTheProfileFile)
{
    ASSERT_EQ(run("profile list keyboard").exitCode, 0);
    const std::filesystem::path out = m_folder / "Game.json";
    ASSERT_EQ(run("profile export keyboard profile1 '" + out.string() + "'").exitCode, 0);
    const std::string id = listed("keyboard")[0]["id"].asString();
    EXPECT_EQ(readjsonFile(out), readjsonFile(profileFile("keyboard", id)));

    for (const char* expected : {"Game\n", "Game(1)\n"})
        EXPECT_EQ(run("profile import keyboard '" + out.string() + "'").output, expected);
    ASSERT_TRUE(writejsonFile(m_folder / "plain.json", parseJsonText(R"({"a":1})")));
    EXPECT_EQ(run("profile import keyboard '" + (m_folder / "plain.json").string() + "'").exitCode, 1);
    EXPECT_EQ(listed("keyboard").size(), 3u);
}

TEST_F(ProfileCommandTest, SelectingOnTheAttachedMouseWritesThatProfile)
{
    ASSERT_EQ(run("profile new mouse").output, "profile2\n");
    const std::filesystem::path file = profileFile("mouse", listed("mouse")[1]["id"].asString());
    Json::Value profile = readjsonFile(file);
    profile["Device"][0]["ReportStages"]["StageActive"] = 2;
    ASSERT_TRUE(writejsonFile(file, profile));

    ASSERT_EQ(run("--simulate=ms profile select ms profile2").exitCode, 0);
    const Json::Value shown = parseJsonText(run("--simulate=ms show ms").output);
    EXPECT_EQ(shown["device"]["PollingRate"].asInt(), 2) << "the mouse holds the selected profile's setting";
    EXPECT_TRUE(listed("mouse")[1]["selected"].asBool());
}

} // namespace
