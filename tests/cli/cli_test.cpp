/*
 * Exercises the vantorix-cli tool end to end. Most tests start it through the shell with runCli
 * and check its exit code and printed text; a few call the cli library in-process against a
 * simulated or denied backend. A global environment points the XDG data, state and config
 * variables at a temporary folder for this process before any test runs, and every child process
 * inherits them. CliFiles gives each test a fresh folder named after the test, CliDevices adds
 * per-test data and state folders and parses the JSON that `show` prints, and ProgramStandIn runs
 * a private D-Bus daemon that answers the game-event calls.
 */
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include "cli/cli_commands.h"
#include "cli/device_session.h"
#include "cli/interface_scan.h"
#include "devicelink/command_report.h"
#include "profiles/json_file.h"
#include "simulator/simulated_backend.h"

#include "cli_run.h"
#include "denied_backend.h"
#include "test_locations.h"

namespace {

using namespace vantorix;
using vantorix::testing::contains;
using vantorix::testing::DeniedBackend;
using vantorix::testing::lines;
using vantorix::testing::runCli;
using Result = vantorix::testing::CliResult;
using Streams = vantorix::testing::CliStreams;

// Every run of the tool in this program keeps its profiles, settings and
// simulated device memory in a folder of its own, never in the user's home;
// tests that look at those files name folders of their own.
class HomeFolders final : public ::testing::Environment {
public:
    // Runs once, before the first test. Overwrite flag 1 replaces values inherited from the user's
    // shell, and popen children inherit this process's environment, so every runCli without its
    // own assignments uses these folders. Each variable gets a subfolder named after itself, e.g.
    // XDG_DATA_HOME points at .../vantorix-cli-test-home-<pid>/XDG_DATA_HOME.
    void SetUp() override
    {
        // The process id in the name keeps two test runs going at once from sharing or deleting
        // each other's folders.
        m_home = std::filesystem::temp_directory_path() / ("vantorix-cli-test-home-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_home);
        for (const char* variable : {"XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME"})
            ::setenv(variable, (m_home / variable).c_str(), 1);
    }
    // Runs once, after the last test, and removes every subfolder the tool created under the home.
    void TearDown() override { std::filesystem::remove_all(m_home); }

private:
    std::filesystem::path m_home;
};
// gtest owns the environment it is given.
::testing::Environment* const kHomeFolders = ::testing::AddGlobalTestEnvironment(new HomeFolders);

// A folder of its own for files the tool is pointed at.
class CliFiles : public ::testing::Test {
protected:
    // Clearing first removes anything left by an earlier run whose pid and test name matched, so
    // each test starts from an empty folder.
    void SetUp() override
    {
        m_folder = std::filesystem::temp_directory_path()
                   / ("vantorix-cli-test-" + std::to_string(::getpid()) + "-"
                      + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    // Binary mode passes raw bytes through unchanged, which the raw HID descriptor file needs. The
    // temporary stream is closed at the end of the statement, so the file is complete before its
    // path is returned for the command line.
    std::string write(const std::string& name, const std::string& content)
    {
        const auto path = m_folder / name;
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }
    // Only builds the path; nothing is created, for files that mkfifo or the tool itself makes.
    std::string path(const std::string& name) const { return (m_folder / name).string(); }

    std::filesystem::path m_folder;
};

} // namespace

// Plain --simulate attaches every simulated product. One full keyboard line is matched, up to its
// newline, along with the tail of a headset line.
TEST(CliTest, ListShowsEveryInterfaceOfTheSimulatedProducts)
{
    const Result result = runCli("--simulate list");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const auto shown = lines(result.output);
    // The tool prints one line per interface and nothing else, so the line count is the interface
    // count.
    EXPECT_EQ(shown.size(), 13u) << result.output;
    EXPECT_TRUE(contains(result.output, "sim:kb-b#vid_320f&pid_5055&mi_01&col04 vid=0x320f pid=0x5055 mi=1 col=4 "
                                        "kind=1 role=0 usage=ff1c:0092 product=kb-b\n"))
        << result.output;
    EXPECT_TRUE(contains(result.output, "kind=7 role=0 usage=000c:0001 product=hs\n")) << result.output;
}

// With nothing attached both commands still exit 0: an empty machine is reported, not treated as
// an error.
TEST(CliTest, ListAndWatchSayWhenNoDeviceIsAttached)
{
    for (const char* arguments : {"--simulate=none list", "--simulate=none watch --seconds 0.1"}) {
        const Result result = runCli(arguments);
        EXPECT_EQ(result.exitCode, 0) << arguments << ": " << result.output;
        EXPECT_TRUE(contains(result.output, "no supported device is attached")) << arguments << ": " << result.output;
    }
}

// In-process check with a backend whose interfaces are all refused. The advice must count them and
// point at the installed udev rules folder, never a folder of the source tree; a backend that
// opens fine gets an empty advice string.
TEST(CliTest, InterfacesThatCannotBeOpenedPointAtTheUdevRule)
{
    DeniedBackend backend;
    const auto scan = cli::ScanInterfaces(backend);
    ASSERT_TRUE(scan);
    ASSERT_EQ(scan->interfaces.size(), 4u) << "seen through the public descriptor";
    for (const cli::ScannedInterface& found : scan->interfaces)
        EXPECT_EQ(found.access, HidOpenError::PermissionDenied) << found.path;
    const std::string advice = cli::AccessAdvice(*scan);
    EXPECT_TRUE(contains(advice, "4 interface(s)")) << advice;
    EXPECT_TRUE(contains(advice, "/usr/lib/udev/rules.d/")) << advice;
    EXPECT_FALSE(contains(advice, "packaging/")) << "no path of the source tree: " << advice;

    const auto open = sim::SimulatedBackend::create("kb-b");
    EXPECT_EQ(cli::AccessAdvice(*cli::ScanInterfaces(*open)), "");
}

// Each case lists exact lines, labels padded to one column, that must appear and labels that must
// not, since the fields shown depend on the device kind: here only the mouse shows a sensor code
// and recoil memory, and only kb-b a screen.
TEST(CliTest, InfoLabelsTheFieldsOfEachKind)
{
    struct Case {
        const char* product;
        std::vector<const char*> shows;
        std::vector<const char*> leavesOut;
    };
    const Case cases[] = {
        {"kb-b",
         {"product:              kb-b (on its cable)\n", "firmware version:     0x0210\n",
          "device kind:          keyboard (1)\n", "key slots:            126\n", "macro memory:         4096 bytes\n",
          "screen width:         160\n", "screen frames:        16\n"},
         {"sensor code", "recoil memory"}},
        {"kb-a", {"hardware revision:    not set\n", "firmware version:     0x0103\n"}, {"screen width"}},
        {"ms-rx",
         {"product:              ms-rx (through its receiver)\n", "device kind:          mouse (2)\n",
          "sensor code:          0x3325\n", "recoil memory:        3072 bytes\n", "lowest DPI:           100\n"},
         {"screen width"}},
        {"hs", {"device kind:          headset (7)\n", "vendor id:            0x0c76\n"}, {"sensor code"}},
    };
    for (const Case& c : cases) {
        const Result result = runCli(std::string("--simulate info ") + c.product);
        ASSERT_EQ(result.exitCode, 0) << c.product << ": " << result.output;
        for (const char* line : c.shows)
            EXPECT_TRUE(contains(result.output, line)) << c.product << " lacks " << line << result.output;
        for (const char* label : c.leavesOut)
            EXPECT_FALSE(contains(result.output, label)) << c.product << " shows " << label << result.output;
    }
}

TEST(CliTest, InfoRawReadsTheBlockChunkedAndWithLegacyReads)
{
    for (const char* product : {"kb-b", "kb-a", "ms-rx", "hs", "pad"}) {
        const Result result = runCli(std::string("--simulate info --raw ") + product);
        ASSERT_EQ(result.exitCode, 0) << product << ": " << result.output;
        const auto shown = lines(result.output);
        ASSERT_EQ(shown.size(), 1u) << result.output;
        // A 37-byte block prints as two hex digits per byte with one space between bytes and none
        // at the end: 37 * 3 - 1 = 110 characters.
        EXPECT_EQ(shown[0].size(), 37u * 3 - 1) << shown[0];
    }
    // The version number leads the block, little-endian.
    EXPECT_TRUE(runCli("--simulate info kb-b --raw").output.starts_with("10 02 01 02 "));
}

// The path names the ms command interface directly, and info reports the product behind it.
TEST(CliTest, InfoFindsAProductByItsPathToo)
{
    const Result result = runCli("--simulate info 'sim:ms#vid_320f&pid_221c&mi_03'");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(contains(result.output, "product:              ms (on its cable)\n")) << result.output;
}

TEST(CliTest, DebugLinesDumpEveryRequestAndReply)
{
    // The debug variable goes in the shell prefix; the default stream choice adds 2>&1, so dump
    // lines written to standard error land in the output too.
    const Result result = runCli("--simulate info kb-a", "VANTORIX_DEBUG=1");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const auto shown = lines(result.output);
    int requests = 0;
    int replies = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // A line counts only when it equals the marker exactly, so each marker must stand alone on
        // its own line.
        requests += shown[i] == "命令";
        replies += shown[i] == "返回";
    }
    // Begin, ten legacy pieces of 4 bytes for 37, end.
    EXPECT_EQ(requests, 12);
    EXPECT_EQ(replies, 12);
    // The begin request's checksum is its command byte.
    EXPECT_TRUE(contains(result.output, "命令\n04 01 00 01   00 00 00 00")) << result.output;
}

// Usage mistakes exit with 2; failures at run time, such as a missing device, the wrong interface
// or an unreadable file, exit with 1. Only a part of each message is matched.
TEST(CliTest, ErrorsSayWhatIsWrongAndFail)
{
    struct Case {
        const char* arguments;
        int exitCode;
        const char* says;
    };
    // The --seconds cases show the value must be a finite, non-negative number, not merely
    // something that parses.
    const Case cases[] = {
        {"--simulate info nothing-here", 1, "no such device: nothing-here; name one of the products kb-a, kb-b, kb-rx, "
                                            "ms, ms-rx, pad, hs or a path"},
        {"--simulate=ms info kb-b", 1, "kb-b is not attached"},
        {"--simulate info 'sim:ms#vid_320f&pid_221c&mi_03&col03'", 1, "not the command interface"},
        {"--simulate=kb-z list", 2, "unknown simulated product \"kb-z\"; the products are kb-a, kb-b"},
        {"--simulate info", 2, "info: needs <product|path>"},
        {"--simulate info kb-b ms", 2, "info: unexpected argument 'ms'"},
        {"--simulate list kb-b", 2, "list: unexpected argument 'kb-b'"},
        {"--simulate watch now", 2, "watch: unexpected argument 'now'"},
        {"--simulate list --raw", 2, "list: does not take --raw"},
        {"--simulate list --seconds 2", 2, "list: does not take --seconds"},
        {"--simulate hid-caps x", 2, "hid-caps: does not take --simulate"},
        {"hid-caps a b", 2, "hid-caps: unexpected argument 'b'"},
        {"frobnicate", 2, "unknown command 'frobnicate'"},
        {"--frobnicate list", 2, "unknown option --frobnicate"},
        {"", 2, "no command given"},
        {"hid-caps /no/such/file", 1, "cannot read /no/such/file"},
        {"watch --seconds x", 2, "--seconds needs a number"},
        {"watch --seconds -1", 2, "--seconds needs a number"},
        {"watch --seconds nan", 2, "--seconds needs a number"},
    };
    for (const Case& c : cases) {
        const Result result = runCli(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments << ": " << result.output;
        EXPECT_TRUE(contains(result.output, c.says)) << c.arguments << ": " << result.output;
    }
}

// The expected version is taken from the top-level CMakeLists.txt: the text between the marker and
// the next space. Should no space follow, find returns npos and substr takes the rest of the file.
TEST(CliTest, VersionIsTheProjectsVersion)
{
    std::ifstream project(vantorix::testing::sourcePath("CMakeLists.txt"));
    const std::string text{std::istreambuf_iterator<char>(project), {}};
    const std::string marker = "project(Vantorix VERSION ";
    const std::size_t at = text.find(marker);
    ASSERT_NE(at, std::string::npos);
    const std::size_t start = at + marker.size();
    const std::string version = text.substr(start, text.find(' ', start) - start);
    for (const char* arguments : {"--version", "--simulate=none --version"}) {
        const Result result = runCli(arguments);
        EXPECT_EQ(result.exitCode, 0) << arguments << ": " << result.output;
        // The whole output must be that single line, and --version wins even with a --simulate
        // option before it.
        EXPECT_EQ(result.output, "vantorix-cli " + version + "\n") << arguments;
    }
}

TEST(CliTest, UsageListsEveryCommandAndHelpSucceeds)
{
    // "-h info" shows the help flag wins over a command that follows it.
    for (const char* arguments : {"--help", "help", "-h info"}) {
        const Result result = runCli(arguments);
        EXPECT_EQ(result.exitCode, 0) << arguments << ": " << result.output;
        // Each command is matched with a newline and two spaces in front, so it must start its own
        // line of the usage text.
        for (const char* line : {"usage: vantorix-cli [--simulate[=all|none|kb-a,kb-b,kb-rx,ms,ms-rx,pad,hs]]",
                                 "\n  list ", "\n  info <product|path> [--raw] ", "\n  watch [--seconds N] ",
                                 "\n  hid-caps <file> ",
                                 "\n  lighting <product|path> [--effect N] [--brightness 0-4] [--speed 0-4] "
                                 "[--direction 0|1] [--colour RRGGBB] [--multicolour on|off]\n",
                                 "\n  show <product|path> ", "\n  game-event <start|end|kill|death> [N]\n",
                                 "\n  update check [--server URL] [--json]\n"})
            EXPECT_TRUE(contains(result.output, line)) << arguments << " lacks " << line << result.output;
    }
}

TEST_F(CliFiles, HidCapsReadsRegularFilesOnly)
{
    // A named pipe, a directory and a device node must all be refused as non-regular files. The
    // oversized file is one byte over 64 KiB and the empty file is refused too; each case exits
    // with 1.
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    struct Case {
        std::string file;
        const char* says;
    };
    const Case cases[] = {
        {m_folder.string(), "is not a regular file"},
        {"/dev/zero", "is not a regular file"},
        {path("fifo"), "is not a regular file"},
        {write("huge.txt", std::string(64 * 1024 + 1, '0')), "is larger than 64 KiB"},
        {write("empty.txt", ""), "empty"},
    };
    for (const Case& c : cases) {
        const Result result = runCli("hid-caps '" + c.file + "'");
        EXPECT_EQ(result.exitCode, 1) << c.file << ": " << result.output;
        EXPECT_TRUE(contains(result.output, c.says)) << c.file << ": " << result.output;
    }
}

TEST_F(CliFiles, HidCapsTakesTextAndRawBytes)
{
    // A vendor collection with one 63-byte input and output report, id 4.
    const std::string text = "06 1c ff 09 92 a1 01 85 04 15 00 26 ff 00 75 08 95 3f 09 01 81 02 09 01 91 02 c0\n";
    std::string raw;
    // Steps three characters at a time, two hex digits and a space: i = 0 reads "06", i = 3 reads
    // "1c". The i + 1 bound stops before the trailing newline.
    for (std::size_t i = 0; i + 1 < text.size(); i += 3)
        raw += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
    for (const std::string& file : {write("text.txt", text), write("raw.bin", raw)}) {
        const Result result = runCli("hid-caps '" + file + "'");
        ASSERT_EQ(result.exitCode, 0) << file << ": " << result.output;
        // Both files must give the same result. The sizes printed are 64 where the descriptor's
        // report count is 63 (0x3f), one more per report.
        EXPECT_TRUE(result.output.starts_with("collection=0 usage=ff1c:0092 input=64 output=64 feature=0"))
            << result.output;
    }
}

TEST(CliTest, WatchNamesDevicesAsSimulateDoes)
{
    // Runs watch for 1.5 seconds with four products. Each device must be named and numbered as
    // --simulate names it, with its power line; cabled devices without a battery say none.
    const Result result = runCli("--simulate=kb-b,ms,pad,hs watch --seconds 1.5");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    for (const char* line : {"shown: kb-b #2 (cable)", "shown: ms #0 (cable)", "shown: pad #3 (cable)",
                             "shown: hs #4 (cable)", "current: kb-b #2", "power: ms #0 battery=85% state=on battery",
                             "power: kb-b #2 battery=", "power: pad #3 battery=none (on its cable) phone=none",
                             "power: hs #4 battery=none (on its cable)"})
        EXPECT_TRUE(contains(result.output, line)) << line << "\n" << result.output;
    // A device without a battery is reported as none, never as an empty 0%.
    EXPECT_FALSE(contains(result.output, "battery=0%")) << result.output;
}

TEST(CliTest, WatchNamesADeviceOnItsReceiverByTheReceiver)
{
    // A mouse attached through its receiver is labelled by the receiver and still reports its
    // battery.
    const Result result = runCli("--simulate=ms-rx watch --seconds 1");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(contains(result.output, "shown: ms-rx #0 (receiver)")) << result.output;
    EXPECT_TRUE(contains(result.output, "power: ms-rx #0 battery=85%")) << result.output;
}

namespace {

// Profiles and the simulated devices' memory in a folder of the test's own,
// so nothing leaks between tests or into the user's home.
class CliDevices : public CliFiles {
protected:
    std::string environment() const
    {
        // Only data and state are overridden per test; the config folder still comes from the
        // global home variables the child inherits. Assignments in the prefix apply to that one
        // command only.
        return "XDG_DATA_HOME='" + path("data") + "' XDG_STATE_HOME='" + path("state") + "'";
    }
    Result run(const std::string& arguments, Streams streams = Streams::OutputAndErrors) const
    {
        return runCli(arguments, environment(), streams);
    }
    // The JSON `show` prints, standard output alone; null when it is not JSON.
    Json::Value show(const std::string& product) const
    {
        // Standard error goes to /dev/null so warnings or debug lines cannot break the JSON. If
        // the exit code is wrong, the message runs the command again with both streams to show
        // why.
        const Result result = run("--simulate show " + product, Streams::OutputOnly);
        EXPECT_EQ(result.exitCode, 0) << product << ": " << run("--simulate show " + product).output;
        return parseJsonText(result.output);
    }
};

// The lighting keys as both the profile's "LightInfo" and the device's record
// name them.
struct LightingValues {
    // Field order matches the brace lists in the test cases: effect, brightness, speed,
    // multicolour, then red, green and blue.
    int selectItem;
    int light;
    int speed;
    int multiColor;
    int red;
    int green;
    int blue;
};

// With jsoncpp, a missing key reads as a null value whose asInt is 0, so a missing key fails
// unless 0 is expected.
void expectLighting(const Json::Value& section, const LightingValues& v, const std::string& where)
{
    const std::pair<const char*, int> keys[] = {{"SelectItem", v.selectItem}, {"Light", v.light},
                                                {"Speed", v.speed},           {"MultiColor", v.multiColor},
                                                {"Red", v.red},               {"Green", v.green},
                                                {"Blue", v.blue}};
    for (const auto& [key, value] : keys)
        EXPECT_EQ(section[key].asInt(), value) << where << " " << key << ":\n" << section.toStyledString();
}

} // namespace

// A successful lighting command prints nothing. `show` must then give the same seven values in the
// profile's LightInfo and in the device record. Options not given keep their defaults: kb-a, given
// no brightness or speed, shows 4 and 2.
TEST_F(CliDevices, LightingThenShowAgreeOnEveryKind)
{
    struct Case {
        const char* product;
        const char* options;
        LightingValues expected;
        const char* kindSection; // what the profile holds besides the lighting
    };
    const Case cases[] = {
        {"kb-b", "--effect 3 --brightness 2 --speed 1 --colour 10ff20", {3, 2, 1, 0, 0x10, 0xff, 0x20}, "SystemStages"},
        {"kb-a", "--effect 5 --colour 0000ff --multicolour on", {5, 4, 2, 1, 0, 0, 0xff}, "SystemStages"},
        {"ms", "--effect 2 --brightness 3 --speed 4 --colour 0a0b0c", {2, 3, 4, 0, 10, 11, 12}, "DPIStages"},
        {"pad", "--effect 4 --brightness 1 --colour ff8000", {4, 1, 2, 0, 0xff, 0x80, 0}, "LightInfo"},
        {"hs", "--effect 1 --speed 0 --colour 123456", {1, 4, 0, 0, 0x12, 0x34, 0x56}, "SystemSetStages"},
    };
    for (const Case& c : cases) {
        const Result changed = run(std::string("--simulate lighting ") + c.product + " " + c.options);
        ASSERT_EQ(changed.exitCode, 0) << c.product << ": " << changed.output;
        // Exactly empty output, standard error included, since run sends both streams to the
        // result by default.
        EXPECT_EQ(changed.output, "") << c.product;

        const Json::Value shown = show(c.product);
        ASSERT_TRUE(shown.isObject()) << c.product;
        EXPECT_EQ(shown["product"].asString(), c.product);
        expectLighting(shown["profile"]["LightInfo"], c.expected, std::string(c.product) + " profile");
        expectLighting(shown["device"], c.expected, std::string(c.product) + " device");
        EXPECT_TRUE(shown["profile"].isMember(c.kindSection)) << c.product << "\n" << shown.toStyledString();
        EXPECT_FALSE(shown["profile"].isMember("KeyList")) << c.product;
    }
}

TEST_F(CliDevices, ShowInANewProcessReadsTheKeptMemoryBack)
{
    ASSERT_EQ(run("--simulate lighting kb-b --effect 7 --brightness 1 --colour 204060").exitCode, 0);
    // Without the profiles, only the simulated keyboard's memory still holds
    // the change: the keyboard's record is read into the new profile.
    std::filesystem::remove_all(path("data"));
    const Json::Value shown = show("kb-b");
    // Brightness 1 and colour 204060 (0x20, 0x40, 0x60) as given; speed was not given and stays at
    // 2.
    const LightingValues expected{7, 1, 2, 0, 0x20, 0x40, 0x60};
    expectLighting(shown["device"], expected, "device");
    expectLighting(shown["profile"]["LightInfo"], expected, "profile");
    // The keyboard's mode code of effect 7 stands beside the index.
    EXPECT_TRUE(shown["device"].isMember("ModeCode"));

    // A fresh state folder is a factory-new keyboard again.
    std::filesystem::remove_all(path("state"));
    std::filesystem::remove_all(path("data"));
    // With both folders gone the simulated keyboard starts anew, so the red of 0x20 written
    // earlier must be gone.
    EXPECT_NE(show("kb-b")["device"]["Red"].asInt(), 0x20);
}

// Every run here shares this test's data and state folders, so a refused command that still wrote
// would show in the final check.
TEST_F(CliDevices, BadValuesAreRefusedWithTheirRange)
{
    struct Case {
        const char* arguments;
        int exitCode;
        const char* says;
    };
    const Case cases[] = {
        {"--simulate lighting kb-b --brightness 5", 2, "--brightness needs a level from 0 to 4, not '5'"},
        {"--simulate lighting kb-b --speed -1", 2, "--speed needs a level from 0 to 4, not '-1'"},
        {"--simulate lighting kb-b --direction 2", 2, "--direction needs 0 or 1, not '2'"},
        {"--simulate lighting kb-b --colour 12345", 2, "--colour needs a colour as six hexadecimal digits RRGGBB"},
        {"--simulate lighting kb-b --colour 0x1234", 2, "--colour needs a colour as six hexadecimal digits RRGGBB"},
        {"--simulate lighting kb-b --multicolour yes", 2, "--multicolour needs on or off, not 'yes'"},
        {"--simulate lighting kb-b --effect", 2, "--effect needs an effect number"},
        // Beyond the keyboard's list, and one the list hides.
        {"--simulate lighting kb-b --effect 99", 2, "--effect 99 is not an effect of this device; its effects are 1-"},
        {"--simulate lighting kb-b --effect 0", 2, "--effect 0 is not an effect of this device"},
        {"--simulate lighting kb-b", 2, "lighting: nothing to change"},
        {"--simulate show kb-b --effect 1", 2, "show: does not take lighting options"},
        {"--simulate lighting nothing-here --speed 1", 1, "no such device: nothing-here"},
        {"--simulate=ms lighting kb-b --speed 1", 1, "kb-b is not attached"},
        {"--simulate=ms show kb-b", 1, "kb-b is not attached"},
        {"--simulate show", 2, "show: needs <product|path>"},
    };
    for (const Case& c : cases) {
        const Result result = run(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments << ": " << result.output;
        EXPECT_TRUE(contains(result.output, c.says)) << c.arguments << ": " << result.output;
    }
    // Nothing refused reached the keyboard.
    EXPECT_EQ(show("kb-b")["device"]["Light"].asInt(), 4);
}

TEST_F(CliDevices, AFailedSaveFailsTheCommand)
{
    // The data folder is a file: no profile can be written there.
    write("data", "");
    const Result result = run("--simulate lighting pad --brightness 1");
    EXPECT_EQ(result.exitCode, 1) << result.output;
    // The error must name the profile path it tried and say it failed, and the command exits with
    // 1, not 0.
    EXPECT_TRUE(contains(result.output, "Vantorix/MousePad/")) << result.output;
    EXPECT_TRUE(contains(result.output, "failed")) << result.output;
}

TEST(CliTest, GameEventWithoutTheProgramFailsClearly)
{
    struct Case {
        const char* environment;
        const char* says;
    };
    // dbus-run-session starts a fresh bus on which nobody owns the program's name; the second case
    // points at a bus socket that does not exist.
    const Case cases[] = {
        {"dbus-run-session --", "the program is not running"},
        {"DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus", "no session bus"},
    };
    for (const Case& c : cases) {
        const Result result = runCli("game-event start 3", c.environment);
        EXPECT_EQ(result.exitCode, 1) << c.environment << ": " << result.output;
        EXPECT_TRUE(contains(result.output, c.says)) << c.environment << ": " << result.output;
    }
    // An unknown event name is a usage error, exit code 2, and the message lists the four valid
    // events.
    const Result unknown = runCli("game-event jump");
    EXPECT_EQ(unknown.exitCode, 2) << unknown.output;
    EXPECT_TRUE(contains(unknown.output, "the events are start, end, kill, death")) << unknown.output;
}

namespace {

// A session bus of the test's own, with a stand-in for the program that owns
// its name and notes every game event it is sent.
class ProgramStandIn {
public:
    ProgramStandIn()
    {
        // --fork backgrounds the daemon and prints its bus address, then its pid, one per line. If
        // any step below fails, m_ready stays false and the test using this object stops at its
        // assertion.
        FILE* daemon = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r");
        if (!daemon)
            return;
        char line[512];
        if (std::fgets(line, sizeof line, daemon))
            m_address = std::string(line, std::strcspn(line, "\n"));
        if (std::fgets(line, sizeof line, daemon))
            m_daemonPid = static_cast<pid_t>(std::atol(line));
        pclose(daemon);
        if (m_address.empty() || sd_bus_new(&m_bus) < 0)
            return;
        sd_bus_set_address(m_bus, m_address.c_str());
        // Marks the connection as a client of a message bus, as needed to own a well-known name on
        // it.
        sd_bus_set_bus_client(m_bus, 1);
        // The object path, interface and bus name must be the ones game-event calls, or no call
        // reaches the handler.
        if (sd_bus_start(m_bus) < 0
            || sd_bus_add_object_vtable(m_bus, nullptr, "/org/vantorix/Vantorix/GameEvent",
                                        "org.vantorix.Vantorix.GameEvent", kVtable, this) < 0
            || sd_bus_request_name(m_bus, "org.vantorix.Vantorix", 0) < 0)
            return;
        m_ready = true;
        m_thread = std::thread([this] {
            while (!m_stop) {
                // A positive result means a message was handled, so the loop checks again at once
                // before waiting.
                if (sd_bus_process(m_bus, nullptr) > 0)
                    continue;
                // 100'000 microseconds is 0.1 s, the longest the destructor waits for the thread
                // to notice m_stop.
                sd_bus_wait(m_bus, 100'000); // woken by a call; the bound lets it see the stop
            }
        });
    }
    // The thread is joined before the bus is released, so it never touches a freed connection. The
    // daemon was forked away and is ended by its pid.
    ~ProgramStandIn()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_bus)
            sd_bus_flush_close_unref(m_bus);
        if (m_daemonPid > 0)
            ::kill(m_daemonPid, SIGTERM);
    }

    bool ready() const { return m_ready; }
    std::string environment() const { return "DBUS_SESSION_BUS_ADDRESS='" + m_address + "'"; }
    // Returns a copy taken under the lock, because the bus thread appends while the test reads.
    std::vector<std::string> events() const
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

private:
    // One handler serves all four methods; the member name tells them apart. Each event is stored
    // as "name wParam lParam", e.g. "game-event start 7" arrives as "Game_Start 0 7".
    static int onGameEvent(sd_bus_message* call, void* self, sd_bus_error*)
    {
        const char* name = sd_bus_message_get_member(call);
        std::int32_t wParam = 0;
        std::int32_t lParam = 0;
        if (const int code = sd_bus_message_read(call, "ii", &wParam, &lParam); code < 0)
            return code;
        auto* standIn = static_cast<ProgramStandIn*>(self);
        {
            std::lock_guard lock(standIn->m_mutex);
            standIn->m_events.push_back(std::string(name) + " " + std::to_string(wParam) + " "
                                        + std::to_string(lParam));
        }
        // The empty reply is what lets the tool's call return, so every event is stored before
        // runCli finishes.
        return sd_bus_reply_method_return(call, "");
    }
    // Every method takes two 32-bit integers and returns nothing; the unprivileged flag accepts
    // calls from any caller on the bus.
    static constexpr sd_bus_vtable kVtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("Game_Start", "ii", "", onGameEvent, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("Game_End", "ii", "", onGameEvent, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("Game_Kill", "ii", "", onGameEvent, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("Game_Death", "ii", "", onGameEvent, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_VTABLE_END,
    };

    std::string m_address;
    // Stays 0 when no pid line was read, and the destructor then kills nothing.
    pid_t m_daemonPid = 0;
    sd_bus* m_bus = nullptr;
    bool m_ready = false;
    // Atomic because the destructor sets it on the test's thread while the bus thread reads it.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_events;
};

} // namespace

TEST_F(CliDevices, GameEventReachesTheRunningProgram)
{
    ProgramStandIn program;
    ASSERT_TRUE(program.ready());
    struct Case {
        const char* arguments;
        const char* sent;
    };
    // The command's optional number becomes the second integer; the first is 0 in every case, and
    // end with no number sends 0 0.
    const Case cases[] = {
        {"game-event start 7", "Game_Start 0 7"},
        {"game-event end", "Game_End 0 0"},
        {"game-event kill 25", "Game_Kill 0 25"},
        {"game-event death 1", "Game_Death 0 1"},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        const Result result = runCli(c.arguments, program.environment());
        EXPECT_EQ(result.exitCode, 0) << c.arguments << ": " << result.output;
        expected.push_back(c.sent);
    }
    // Each call waits for the reply, so every event is in by now.
    EXPECT_EQ(program.events(), expected);

    // While the program runs, it alone talks to the machine's devices; the
    // simulated ones belong to each process.
    for (const char* arguments : {"lighting kb-b --speed 1", "show kb-b"}) {
        // Without --simulate the tool refuses real devices while the program owns the bus name,
        // and exits with 1.
        const Result refused = runCli(arguments, program.environment());
        EXPECT_EQ(refused.exitCode, 1) << arguments << ": " << refused.output;
        EXPECT_TRUE(contains(refused.output, "the program is running and owns the devices")) << refused.output;
    }
    // Both sets of assignments share one prefix: the bus address, plus this test's data and state
    // folders for the simulated keyboard.
    const Result simulated = runCli("--simulate show kb-b", program.environment() + " " + environment());
    EXPECT_EQ(simulated.exitCode, 0) << simulated.output;
}

TEST_F(CliDevices, AWriteTheDeviceRefusesFailsAndSaysSo)
{
    const auto sim = sim::SimulatedBackend::create("pad");
    // A count of 1000 makes every settings write the pad receives fail, however often it is tried.
    ASSERT_TRUE(sim->injectFault("pad", {.kind = sim::SimFault::StatusFailed,
                                         .command = CommandCode::WriteSettings,
                                         .count = 1000}));
    // Profiles go to the test's data folder; the default data folder is the one fixed at build
    // time.
    const cli::SessionFolders folders{.userData = path("data"), .defaultData = VANTORIX_DEFAULT_DATA_DIR};
    cli::LightingOptions wanted;
    wanted.brightness = 1;
    ::testing::internal::CaptureStderr();
    // Runs the lighting change in-process with the pad simulated; the tool's messages to standard
    // error are captured for checking.
    const int exitCode = cli::RunWithDevice(
        *sim, "pad", [&](CQuillonUSBDevice& device) { return cli::ApplyLighting(device, wanted); }, folders);
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(exitCode, cli::kExitFailed);
    EXPECT_TRUE(contains(told, "writing the settings to the device failed")) << told;

    bool writeTried = false;
    // Scanning what the pad received shows a write was really sent, so the failure came from the
    // device refusing it and not from an earlier step.
    for (const CommandReport& report : sim->receivedCommands("pad"))
        writeTried |= report[command_report::kCommandAt] == static_cast<std::uint8_t>(CommandCode::WriteSettings);
    EXPECT_TRUE(writeTried);
}
