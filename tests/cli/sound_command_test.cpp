// `sound show` and `sound set`, on the simulated headset and on its folder
// alone, as a user runs them.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "profiles/json_file.h"

#include "cli_run.h"

using vantorix::parseJsonText;

namespace {

using vantorix::testing::CliFolderTest;
using vantorix::testing::contains;
using Result = vantorix::testing::CliResult;
using Streams = vantorix::testing::CliStreams;

class SoundCommandTest : public CliFolderTest {
protected:
    Json::Value shown(const std::string& device) const
    {
        const Result result = run(device + " --json", Streams::OutputOnly);
        EXPECT_EQ(result.exitCode, 0) << run(device + " --json").output;
        return parseJsonText(result.output);
    }

    static std::vector<int> bands(const Json::Value& document)
    {
        std::vector<int> all;
        for (const Json::Value& band : document["bands"])
            all.push_back(band.asInt());
        return all;
    }
};

} // namespace

TEST_F(SoundCommandTest, SetThenShowAgreeOnTheHeadsetAndOnItsFolder)
{
    struct Case {
        const char* prefix; // the device as the commands name it
    };
    const Case cases[] = {{"--simulate=hs sound %s hs"}, {"sound %s HD"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        auto command = [&](const char* action) {
            char text[128];
            std::snprintf(text, sizeof text, c.prefix, action);
            return std::string(text);
        };
        const Json::Value before = shown(command("show"));
        EXPECT_EQ(before["eq"].asInt(), 5);
        EXPECT_EQ(bands(before), std::vector<int>(10, 0));

        const Result set = run(command("set") + " --eq 3 --mic off --mic-level 40 --monitor on --monitor-level 20 --voice 2");
        ASSERT_EQ(set.exitCode, 0) << set.output;
        const Json::Value after = shown(command("show"));
        EXPECT_EQ(after["eq"].asInt(), 3);
        EXPECT_EQ(bands(after), (std::vector<int>{10, 4, 0, -3, -4, -3, -2, -1, 0, 0}));
        EXPECT_FALSE(after["mic"].asBool());
        EXPECT_EQ(after["micLevel"].asInt(), 40);
        EXPECT_TRUE(after["monitor"].asBool());
        EXPECT_EQ(after["monitorLevel"].asInt(), 20);
        EXPECT_EQ(after["voice"].asInt(), 2);

        ASSERT_EQ(run(command("set") + " --voice 0").exitCode, 0);
        EXPECT_EQ(shown(command("show"))["voice"].asInt(), 0);
        // Back to the factory profile for the next device.
        std::filesystem::remove_all(m_folder / "data");
    }
}

TEST_F(SoundCommandTest, BandsAreKeptInTheSelectedCustomCurveOnly)
{
    // Without a custom curve the band is set on the headset and the user is told it is not kept.
    const Result loose = run("sound set HD --band 2=7");
    EXPECT_EQ(loose.exitCode, 0) << loose.output;
    EXPECT_TRUE(contains(loose.output, "not kept")) << loose.output;
    EXPECT_EQ(shown("sound show HD")["eq"].asInt(), 5);
}

TEST_F(SoundCommandTest, RefusedRequestsSayWhyAndFail)
{
    struct Case {
        const char* arguments;
        int exitCode;
        const char* says;
    };
    const Case cases[] = {
        {"--simulate=ms sound show ms", 1, "ms has no sound settings"},
        {"sound show mouse", 1, "mouse has no sound settings"},
        {"sound set HD", 2, "use sound show"},
        {"sound show HD --eq 3", 2, "use sound show"},
        {"sound set HD --eq 14", 2, "--eq needs an equaliser type from 1 to 13"},
        {"sound set HD --band 10=1", 2, "--band needs I=V"},
        {"sound set HD --mic maybe", 2, "--mic needs on or off"},
        {"sound set HD --voice 5", 2, "--voice needs a voice effect from 0 (off) to 4"},
        {"keys show HD --eq 3", 2, "does not take sound options"},
    };
    for (const Case& c : cases) {
        const Result result = run(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments << ": " << result.output;
        EXPECT_TRUE(contains(result.output, c.says)) << c.arguments << ": " << result.output;
    }
}

TEST_F(SoundCommandTest, TheUsageNamesBothSoundCommands)
{
    const Result help = run("--help");
    EXPECT_TRUE(contains(help.output, "sound show <device> [--json] | set <device> [--eq N] [--band I=V]...")) << help.output;
}
