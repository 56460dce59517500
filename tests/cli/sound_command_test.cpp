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

// Adds two helpers to the folder fixture: shown() runs a show command as JSON and parses it, and
// bands() lists the equaliser bands of a parsed answer in order.
class SoundCommandTest : public CliFolderTest {
protected:
    // Appends --json, so callers pass the command without it; a non-zero exit is recorded as a
    // failure, but the output is parsed and returned anyway.
    Json::Value shown(const std::string& device) const
    {
        const Result result = run(device + " --json", Streams::OutputOnly);
        // The second run only supplies the failure message, with the default streams; its output
        // is not parsed.
        EXPECT_EQ(result.exitCode, 0) << run(device + " --json").output;
        return parseJsonText(result.output);
    }

    // An absent "bands" key reads as a null value in jsoncpp, which iterates as empty and gives an
    // empty vector.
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
    // command() puts show or set at the %s, so the action lands after the global option but before
    // the device name.
    const Case cases[] = {{"--simulate=hs sound %s hs"}, {"sound %s HD"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        auto command = [&](const char* action) {
            // 128 bytes hold the longest prefix with "show" in place, 27 characters; snprintf cuts
            // longer text short.
            char text[128];
            std::snprintf(text, sizeof text, c.prefix, action);
            return std::string(text);
        };
        const Json::Value before = shown(command("show"));
        // Factory profile: equaliser type 5 with all ten bands at zero.
        EXPECT_EQ(before["eq"].asInt(), 5);
        EXPECT_EQ(bands(before), std::vector<int>(10, 0));

        const Result set = run(command("set") + " --eq 3 --mic off --mic-level 40 --monitor on --monitor-level 20 --voice 2");
        ASSERT_EQ(set.exitCode, 0) << set.output;
        const Json::Value after = shown(command("show"));
        EXPECT_EQ(after["eq"].asInt(), 3);
        // Type 3 is a preset, so show prints its fixed values instead of zeros: the bands follow
        // the selected type.
        EXPECT_EQ(bands(after), (std::vector<int>{10, 4, 0, -3, -4, -3, -2, -1, 0, 0}));
        EXPECT_FALSE(after["mic"].asBool());
        EXPECT_EQ(after["micLevel"].asInt(), 40);
        EXPECT_TRUE(after["monitor"].asBool());
        EXPECT_EQ(after["monitorLevel"].asInt(), 20);
        EXPECT_EQ(after["voice"].asInt(), 2);

        // Zero is the low end of --voice, so it must read back as 0 after the earlier 2.
        ASSERT_EQ(run(command("set") + " --voice 0").exitCode, 0);
        EXPECT_EQ(shown(command("show"))["voice"].asInt(), 0);
        // Back to the factory profile for the next device.
        std::filesystem::remove_all(m_folder / "data");
    }
}

// A band is never set and then dropped: it goes into the selected custom
// curve, or into a new one when a preset is shown, and what `show` prints
// afterwards is what the headset got.
TEST_F(SoundCommandTest, BandsAreKeptInACustomCurve)
{
    // One set run and what must follow it: text its output contains, the ten bands show prints,
    // the selected index in the custom list and that list's length.
    struct Step {
        const char* arguments; // `set` options
        const char* says;      // in what `set` printed
        std::vector<int> bands;
        int curve;             // selected, in the custom curve list
        std::size_t curves;
    };
    struct Case {
        const char* prefix;
        std::vector<Step> steps;
    };
    // Headset: the first band edit, on factory type 5, starts Custom 1 from zeros; the second
    // edits the same curve, so the list stays at one; preset 3 plus a band 0 edit starts Custom 2
    // from preset 3's values with band 0 changed from 10 to 1. HD: type 13 with a band edit also
    // starts Custom 1 from zeros.
    const Case cases[] = {
        {"--simulate=hs sound %s hs",
         {{"--band 3=6", "new custom curve 'Custom 1'", {0, 0, 0, 6, 0, 0, 0, 0, 0, 0}, 0, 1},
          {"--band 4=2", "", {0, 0, 0, 6, 2, 0, 0, 0, 0, 0}, 0, 1},
          {"--eq 3 --band 0=1", "new custom curve 'Custom 2'", {1, 4, 0, -3, -4, -3, -2, -1, 0, 0}, 1, 2}}},
        {"sound %s HD", {{"--eq 13 --band 9=20", "new custom curve 'Custom 1'", {0, 0, 0, 0, 0, 0, 0, 0, 0, 20}, 0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        auto command = [&](const char* action) {
            char text[128];
            std::snprintf(text, sizeof text, c.prefix, action);
            return std::string(text);
        };
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.arguments);
            const Result set = run(command("set") + " " + step.arguments);
            ASSERT_EQ(set.exitCode, 0) << set.output;
            EXPECT_TRUE(contains(set.output, step.says)) << set.output;
            const Json::Value after = shown(command("show"));
            // 13 is the custom type: after any band edit show reports 13, even in the step that
            // asked for --eq 3.
            EXPECT_EQ(after["eq"].asInt(), 13);
            EXPECT_EQ(bands(after), step.bands);
            EXPECT_EQ(after["curve"].asInt(), step.curve);
            EXPECT_EQ(after["curves"].size(), step.curves);
        }
        // Clears the stored profile so the next case starts with an empty custom list, which its
        // expected index 0 and length 1 rely on.
        std::filesystem::remove_all(m_folder / "data");
    }
}

// A value `set` cannot keep is an error, and nothing of the command is changed.
TEST_F(SoundCommandTest, ValuesThatCannotBeKeptFailAndChangeNothing)
{
    // The list of custom curves filled to its end.
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(run("sound set HD --eq 5 --band 0=" + std::to_string(i % 20)).exitCode, 0) << i;
    // Each fill run left type 13 selected, so this puts preset 5 back for the checks below.
    ASSERT_EQ(run("sound set HD --eq 5").exitCode, 0);
    struct Case {
        const char* arguments;
        const char* says;
    };
    // The second case also asks for --eq 4 and a mic level of 3; the checks show neither was
    // applied, so one refused option holds back the whole command.
    const Case cases[] = {
        {"sound set HD --band 9=20", "the custom curve list is full"},
        {"sound set HD --eq 4 --band 9=20 --mic-level 3", "the custom curve list is full"},
    };
    for (const Case& c : cases) {
        const Result result = run(c.arguments);
        EXPECT_EQ(result.exitCode, 1) << c.arguments << ": " << result.output;
        EXPECT_TRUE(contains(result.output, c.says)) << c.arguments << ": " << result.output;
        EXPECT_TRUE(contains(result.output, "nothing was changed")) << c.arguments << ": " << result.output;
        const Json::Value after = shown("sound show HD");
        EXPECT_EQ(after["eq"].asInt(), 5) << c.arguments;
        // Only a not-equal check, since the level beforehand is whatever the fill runs left.
        EXPECT_NE(after["micLevel"].asInt(), 3) << c.arguments;
    }

    // The custom type alone, with no curve selected, has nothing to show.
    std::filesystem::remove_all(m_folder / "data");
    // With no custom curve after the reset, type 13 alone fails on both targets, and HD keeps the
    // factory type 5.
    for (const char* prefix : {"--simulate=hs sound set hs", "sound set HD"}) {
        const Result custom = run(std::string(prefix) + " --eq 13");
        EXPECT_EQ(custom.exitCode, 1) << prefix << ": " << custom.output;
        EXPECT_TRUE(contains(custom.output, "none is selected")) << prefix << ": " << custom.output;
        EXPECT_EQ(shown("sound show HD")["eq"].asInt(), 5) << prefix;
    }
}

// Exit code 1 marks a device without sound settings, 2 a usage error: set with no option, sound
// options on show or another command, and values out of range or malformed.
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

// The usage line is matched as one substring, so any change of wording or option order breaks this
// test.
TEST_F(SoundCommandTest, TheUsageNamesBothSoundCommands)
{
    const Result help = run("--help");
    EXPECT_TRUE(contains(help.output, "sound show <device> [--json] | set <device> [--eq N] [--band I=V]...")) << help.output;
}
