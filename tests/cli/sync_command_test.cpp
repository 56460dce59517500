// `sync <device>` on the four simulated kinds: every device takes the
// source's effect as "same mode" maps it, in its profile and on the device.
#include <gtest/gtest.h>

#include "cli_run.h"
#include "profiles/json_file.h"

namespace vantorix::testing {
namespace {

// Every run here starts with this option, so each command sees the same four simulated devices;
// the trailing space lets the command follow directly.
constexpr char kFourDevices[] = "--simulate=kb-b,ms,pad,hs ";

class SyncCommandTest : public CliFolderTest {
protected:
    // Runs show on one device and returns the LightInfo object of its profile; a non-zero exit is
    // recorded, but parsing goes ahead.
    Json::Value lightInfo(const std::string& device) const
    {
        const CliResult shown = run(std::string(kFourDevices) + "show " + device, CliStreams::OutputOnly);
        EXPECT_EQ(shown.exitCode, 0) << device;
        return parseJsonText(shown.output)["profile"]["LightInfo"];
    }
};

// The mouse gets known brightness, speed, direction and colour; sync must then report every
// device, the source included, and name the device followed.
TEST_F(SyncCommandTest, MouseEffectTwoPutsKeyboardsOnFiveAndTheRestOnTwo)
{
    ASSERT_EQ(run(std::string(kFourDevices)
                  + "lighting ms --effect 2 --brightness 3 --speed 1 --direction 1 --colour 102030 --multicolour off")
                  .exitCode,
              0);
    const CliResult synced = run(std::string(kFourDevices) + "sync ms");
    ASSERT_EQ(synced.exitCode, 0) << synced.output;
    for (const char* device : {"kb-b", "ms", "pad", "hs"})
        EXPECT_TRUE(contains(synced.output, std::string(device) + ": effect")) << device << "\n" << synced.output;
    EXPECT_TRUE(contains(synced.output, "follows ms"));

    struct Row {
        const char* device;
        int effect;
    };
    // Effect 2 on the mouse becomes 5 on the keyboard and stays 2 on the pad and headset;
    // brightness 3 and speed 1 carry to all four.
    for (const Row& row : {Row{"kb-b", 5}, Row{"ms", 2}, Row{"pad", 2}, Row{"hs", 2}}) {
        SCOPED_TRACE(row.device);
        const Json::Value info = lightInfo(row.device);
        EXPECT_EQ(info["SelectItem"].asInt(), row.effect);
        EXPECT_EQ(info["Light"].asInt(), 3);
        EXPECT_EQ(info["Speed"].asInt(), 1);
        if (row.effect == 2) { // pads and headsets take the mouse's direction and colour as well
            EXPECT_EQ(info["Fx"].asInt(), 1);
            // --colour 102030 splits into one byte per channel: 0x10, 0x20, 0x30.
            EXPECT_EQ(info["Red"].asInt(), 0x10);
            EXPECT_EQ(info["Green"].asInt(), 0x20);
            EXPECT_EQ(info["Blue"].asInt(), 0x30);
        }
    }
}

// Effect 7 on the keyboard gives sync nothing to pass on: exit 1, no follows line, the mouse and
// pad profiles equal to before, and the keyboard still on 7.
TEST_F(SyncCommandTest, KeyboardEffectSevenChangesNothing)
{
    ASSERT_EQ(run(std::string(kFourDevices) + "lighting kb-b --effect 7").exitCode, 0);
    const Json::Value mouseBefore = lightInfo("ms");
    const Json::Value padBefore = lightInfo("pad");
    const CliResult synced = run(std::string(kFourDevices) + "sync kb-b");
    EXPECT_EQ(synced.exitCode, 1);
    EXPECT_TRUE(contains(synced.output, "nothing changed")) << synced.output;
    EXPECT_FALSE(contains(synced.output, "follows"));
    EXPECT_EQ(lightInfo("ms"), mouseBefore);
    EXPECT_EQ(lightInfo("pad"), padBefore);
    EXPECT_EQ(lightInfo("kb-b")["SelectItem"].asInt(), 7);
}

TEST_F(SyncCommandTest, UnknownOrMissingDeviceIsRefused)
{
    EXPECT_EQ(run(std::string(kFourDevices) + "sync kb-a").exitCode, 1);
    // An unknown device exits 1; a missing device name is a usage error and exits 2.
    EXPECT_EQ(run(std::string(kFourDevices) + "sync").exitCode, 2);
}

} // namespace
} // namespace vantorix::testing
