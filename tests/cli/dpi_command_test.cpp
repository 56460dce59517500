// `dpi` on a simulated mouse, as a user runs it: the stages and the polling
// rate reach the mouse through the DPI page's operations, and a value the
// sensor cannot take is refused before anything changes.
#include <string>

#include <gtest/gtest.h>

#include "profiles/json_file.h"

#include "cli_run.h"

using vantorix::parseJsonText;

namespace {

using vantorix::testing::CliFolderTest;
using vantorix::testing::contains;
using Result = vantorix::testing::CliResult;
using Streams = vantorix::testing::CliStreams;

// State set on the simulated mouse by one run is seen by the next run, which is what lets
// onTheMouse check a change made by an earlier command.
class DpiCommandTest : public CliFolderTest {
protected:
    // What the mouse itself holds, read back by `show`.
    Json::Value onTheMouse() const
    {
        // OutputOnly keeps the error stream out so the text parses as JSON. "device" is the
        // mouse's own view, with fields such as Stages[i].X, ActiveStage and PollingRate.
        const Result shown = run("--simulate=ms show ms", Streams::OutputOnly);
        EXPECT_EQ(shown.exitCode, 0);
        return parseJsonText(shown.output)["device"];
    }
};

} // namespace

TEST_F(DpiCommandTest, AStagesDpiReachesTheMouseAndAValueBeyondTheSensorIsRefused)
{
    const Result set = run("--simulate=ms dpi ms --stage 1 --dpi 5100");
    ASSERT_EQ(set.exitCode, 0) << set.output;
    // 5100 dpi becomes position 49. The command reports the position, and the mouse read back
    // holds the same number in X.
    EXPECT_TRUE(contains(set.output, "stage 1: 5100 dpi (position 49)")) << set.output;
    EXPECT_EQ(onTheMouse()["Stages"][0]["X"].asInt(), 49);

    struct Case {
        const char* value;
        const char* says;
    };
    // Values above or below 100-9900 get the range message. A negative number is not taken as a
    // DPI value at all, so it gets the format message. Every refusal exits 2 and leaves stage 1 at
    // position 49.
    const Case refused[] = {
        {"99999", "--dpi 99999 is outside the sensor's range 100-9900"},
        {"50", "--dpi 50 is outside the sensor's range 100-9900"},
        {"-5", "--dpi needs a DPI value"},
    };
    for (const Case& c : refused) {
        const Result result = run(std::string("--simulate=ms dpi ms --stage 1 --dpi ") + c.value);
        EXPECT_EQ(result.exitCode, 2) << c.value << ": " << result.output;
        EXPECT_TRUE(contains(result.output, c.says)) << c.value << ": " << result.output;
        EXPECT_EQ(onTheMouse()["Stages"][0]["X"].asInt(), 49) << c.value;
    }
}

// Stage numbers are 1-based on the command line. Stage 4 sits at index 3 in both JSON views, and
// the command reports active as 4 while the mouse holds ActiveStage 3.
TEST_F(DpiCommandTest, TheOtherStageSettingsAndThePollingRateReachTheMouse)
{
    const Result set = run("--simulate=ms dpi ms --stage-on 4 on --active 4 --stage-colour 4 10ff20 "
                           "--polling-rate 1000 --json",
                           Streams::OutputOnly);
    // On failure, the message shows what a plain dpi run reports about the mouse.
    ASSERT_EQ(set.exitCode, 0) << run("--simulate=ms dpi ms").output;
    const Json::Value shown = parseJsonText(set.output);
    EXPECT_EQ(shown["active"].asInt(), 4);
    EXPECT_EQ(shown["pollingRate"].asInt(), 1000);
    EXPECT_EQ(shown["stages"][3]["colour"].asString(), "10ff20");
    EXPECT_TRUE(shown["stages"][3]["on"].asBool());
    EXPECT_EQ(shown["highest"].asInt(), 9900);

    const Json::Value mouse = onTheMouse();
    EXPECT_EQ(mouse["ActiveStage"].asInt(), 3);
    // The mouse does not store 1000 Hz as the number 1000; it reads back as 3.
    EXPECT_EQ(mouse["PollingRate"].asInt(), 3);
    EXPECT_EQ(mouse["Stages"][3]["Active"].asInt(), 1);
    // Colour 10ff20 is split into bytes, so Green holds 0xff.
    EXPECT_EQ(mouse["Stages"][3]["Green"].asInt(), 0xff);
}

TEST_F(DpiCommandTest, RefusedRequestsSayWhyAndChangeNothing)
{
    // Stage 2 is first made active and on, so that turning it off is refused for being the active
    // stage.
    ASSERT_EQ(run("--simulate=ms dpi ms --active 2 --stage-on 2 on").exitCode, 0);
    const Json::Value before = onTheMouse();
    struct Case {
        const char* arguments;
        int exitCode;
        const char* says;
    };
    // Exit 2 marks a malformed or misplaced option. Exit 1 marks a request that parses but the
    // device cannot meet: switching off the active stage, or naming a product that is not
    // attached.
    const Case cases[] = {
        {"dpi ms --stage 1", 2, "--stage and --dpi go together"},
        {"dpi ms --dpi 800", 2, "--stage and --dpi go together"},
        {"dpi ms --stage 6 --dpi 800", 2, "--stage needs a stage from 1 to 5"},
        {"dpi ms --polling-rate 300", 2, "its rates are 125, 250, 500, 1000 and 2000 Hz"},
        {"dpi ms --stage-on 2 off", 1, "stage 2 is the active stage and must stay on"},
        {"dpi ms --stage-on 1 maybe", 2, "--stage-on needs a stage from 1 to 5 and on or off"},
        {"dpi ms --stage-colour 1 red", 2, "--stage-colour needs a stage from 1 to 5 and a colour RRGGBB"},
        {"dpi kb-b", 1, "kb-b is not attached"},
        {"dpi ms --effect 2", 2, "does not take lighting options"},
        {"lighting ms --dpi 800", 2, "does not take DPI options"},
    };
    for (const Case& c : cases) {
        const Result result = run(std::string("--simulate=ms ") + c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments << ": " << result.output;
        EXPECT_TRUE(contains(result.output, c.says)) << c.arguments << ": " << result.output;
    }
    // Compares the whole device view, so a write by any refused request fails here.
    EXPECT_EQ(onTheMouse(), before);
    const Result keyboard = run("--simulate=kb-b dpi kb-b");
    EXPECT_EQ(keyboard.exitCode, 1);
    // A keyboard has no stages, so dpi on it exits 1 as an unmet request rather than 2 as a usage
    // error.
    EXPECT_TRUE(contains(keyboard.output, "kb-b has no DPI stages")) << keyboard.output;
}
