// `keys show` and `keys set`, on simulated devices and on the device folders
// alone, as a user runs them.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "profiles/json_file.h"

#include "cli_run.h"

using vantorix::parseJsonText;
using vantorix::readjsonFile;

namespace {

using vantorix::testing::CliFolderTest;
using vantorix::testing::contains;
using Result = vantorix::testing::CliResult;
using Streams = vantorix::testing::CliStreams;

class KeysCommandTest : public CliFolderTest {
protected:
    // `keys show --json`: the row of key `key`; null when there is none.
    Json::Value shownKey(const std::string& device, int key) const
    {
        const Result result = run("keys show " + device + " --json", Streams::OutputOnly);
        EXPECT_EQ(result.exitCode, 0) << run("keys show " + device + " --json").output;
        for (const Json::Value& row : parseJsonText(result.output))
            if (row["key"].asInt() == key)
                return row;
        return Json::Value();
    }

    static std::vector<int> bytes(const Json::Value& row)
    {
        std::vector<int> all;
        for (const Json::Value& byte : row["bytes"])
            all.push_back(byte.asInt());
        return all;
    }

    std::filesystem::path dataFolder(const std::string& kind) const { return m_folder / "data" / "Vantorix" / kind; }
};

} // namespace

TEST_F(KeysCommandTest, SetThenShowAgreeOnTheAttachedMouseAndKeyboard)
{
    struct Case {
        const char* device; // --simulate product
        const char* key;
        int logicalKey;
        const char* assignment;
        std::vector<int> bytes;
    };
    const Case cases[] = {
        {"ms", "mouse_key_back", 4, "media_play", {0x30, 0xCD, 0x00}},
        {"ms", "2", 2, "keyboard_key_LCtrl+keyboard_key_A", {0x20, 0x01, 0x04}},
        {"ms", "mouse_key_forward", 3, "mouse_key_DPI_loop", {0x13, 0x03, 0x00}},
        {"kb-b", "keyboard_key_A", 64, "custem_copy", {0x20, 0x10, 0x06}},
        {"kb-b", "keyboard_key_S", 65, "system_sleep", {0x40, 0x02, 0x00}},
    };
    for (const Case& c : cases) {
        const std::string device = std::string("--simulate=") + c.device + " ";
        const Result set = run(device + "keys set " + c.device + " " + c.key + " '" + c.assignment + "'");
        ASSERT_EQ(set.exitCode, 0) << c.device << " " << c.key << ": " << set.output;
        const Json::Value row = shownKey(device + c.device, c.logicalKey);
        EXPECT_EQ(row["assignment"].asString(), c.assignment) << c.device << " " << c.key;
        EXPECT_EQ(bytes(row), c.bytes) << c.device << " " << c.key;
        EXPECT_FALSE(row["factory"].asBool()) << c.device << " " << c.key;
    }
    // The plain listing names every key and what it does, one per line.
    const Result listed = run("--simulate=ms keys show ms");
    EXPECT_TRUE(contains(listed.output, "4\tmouse_key_back\tmedia_play\n")) << listed.output;
}

TEST_F(KeysCommandTest, ADeviceFolderNameEditsTheProfileWithoutTheDevice)
{
    // One macro in the mouse's folder, which a key then plays by its name.
    std::filesystem::create_directories(dataFolder("mouse"));
    std::ofstream(dataFolder("mouse") / "macro.config") << R"({"MacroInfo":[{"Guid":"g0","MacroName":"Reload"}]})";

    const Result set = run("keys set mouse mouse_key_right Reload");
    ASSERT_EQ(set.exitCode, 0) << set.output;
    const Json::Value row = shownKey("mouse", 1);
    EXPECT_EQ(row["assignment"].asString(), "Reload");
    EXPECT_EQ(bytes(row), (std::vector<int>{0x70, 0, 0}));
    // The window's files hold it: the selected profile of the mouse's folder.
    bool saved = false;
    for (const auto& file : std::filesystem::directory_iterator(dataFolder("mouse")))
        if (file.path().extension() == ".Json") {
            const Json::Value profile = readjsonFile(file.path());
            saved |= profile["Device"][0]["KeyList"][1]["Assignment"].asInt() == 0x700000;
        }
    EXPECT_TRUE(saved);

    // The keyboard's folder by a key number, on its own files.
    ASSERT_EQ(run("keys set keyboard 64 media_mute").exitCode, 0);
    EXPECT_EQ(shownKey("keyboard", 64)["assignment"].asString(), "media_mute");
}

TEST_F(KeysCommandTest, RefusedRequestsSayWhyAndFail)
{
    struct Case {
        const char* arguments;
        int exitCode;
        const char* says;
    };
    const Case cases[] = {
        {"keys set mouse mouse_key_wing media_play", 1, "no key mouse_key_wing"},
        {"keys set mouse 99 media_play", 1, "no key 99"},
        {"keys set mouse 1 no_such_action", 1, "no assignment named no_such_action"},
        // The keyboard has neither DPI actions nor gun keys.
        {"keys set keyboard keyboard_key_A mouse_key_DPI_add", 1, "no assignment named mouse_key_DPI_add"},
        {"keys set keyboard keyboard_key_A gun_1_txt", 1, "no assignment named gun_1_txt"},
        {"keys show HD", 1, "HD has no keys"},
        {"keys show", 2, "keys: needs show"},
        {"keys frob mouse", 2, "use keys show"},
        {"keys set mouse 1 media_play --json", 2, "use keys show"},
        {"--simulate=ms keys show kb-b", 1, "kb-b is not attached"},
        // The mouse's only left button keeps it, on the files and on the mouse.
        {"keys set mouse 0 mouse_key_right", 1, "only key with the left button"},
        {"keys set mouse mouse_key_left media_play", 1, "only key with the left button"},
        {"--simulate=ms keys set ms 0 mouse_key_right", 1, "only key with the left button"},
    };
    for (const Case& c : cases) {
        const Result result = run(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments << ": " << result.output;
        EXPECT_TRUE(contains(result.output, c.says)) << c.arguments << ": " << result.output;
    }
    // Nothing refused changed a file: the mouse's keys are the factory's.
    for (const Json::Value& row : parseJsonText(run("keys show mouse --json", Streams::OutputOnly).output))
        EXPECT_TRUE(row["factory"].asBool()) << row.toStyledString();
}

TEST_F(KeysCommandTest, TheLeftButtonMovesOnlyOnceAnotherKeyHoldsIt)
{
    ASSERT_EQ(run("--simulate=ms keys set ms mouse_key_back mouse_key_left").exitCode, 0);
    const Result moved = run("--simulate=ms keys set ms 0 mouse_key_right");
    EXPECT_EQ(moved.exitCode, 0) << moved.output;
    EXPECT_EQ(shownKey("--simulate=ms ms", 0)["assignment"].asString(), "mouse_key_right");
    // Now the back button holds the only left button.
    EXPECT_EQ(run("--simulate=ms keys set ms 4 media_play").exitCode, 1);
    EXPECT_EQ(shownKey("--simulate=ms ms", 4)["assignment"].asString(), "mouse_key_left");
}

TEST_F(KeysCommandTest, TheUsageNamesBothKeysCommands)
{
    const Result help = run("--help");
    EXPECT_TRUE(contains(help.output, "keys show <device> [--json] | set <device> <key> <assignment>")) << help.output;
}

// The two keyboard generations share a product id; each keeps its own keys,
// and its files are reachable by its folder's name without the device.
TEST_F(KeysCommandTest, TwoKeyboardsKeepTheirOwnKeys)
{
    const std::string both = "--simulate=kb-a,kb-b ";
    ASSERT_EQ(run(both + "keys set kb-a keyboard_key_A keyboard_key_B").exitCode, 0);
    ASSERT_EQ(run(both + "keys set kb-b keyboard_key_A keyboard_key_C").exitCode, 0);
    EXPECT_EQ(shownKey(both + "kb-a", 64)["assignment"].asString(), "keyboard_key_B");
    EXPECT_EQ(shownKey(both + "kb-b", 64)["assignment"].asString(), "keyboard_key_C");
    // kb-a came first and keeps the kind's folder.
    EXPECT_EQ(shownKey("keyboard", 64)["assignment"].asString(), "keyboard_key_B");
    EXPECT_EQ(shownKey("keyboard-kb-b", 64)["assignment"].asString(), "keyboard_key_C");
}

