// The tool while the program runs: its device commands go to the program
// over the session bus and run there on the program's own device objects,
// so one process alone talks to each device.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <json/reader.h>

#include <gtest/gtest.h>

#include "../support/private_session_bus.h"
#include "../support/running_program.h"
#include "cli/dbus_call.h"
#include "cli_run.h"
#include "profiles/json_file.h"
#include "test_locations.h"

namespace {

using namespace std::chrono_literals;
using vantorix::testing::CliFolderTest;
using vantorix::testing::CliResult;
using vantorix::testing::contains;
using vantorix::testing::PrivateSessionBus;
using vantorix::testing::runCli;
using vantorix::testing::RunningProgram;
using vantorix::testing::readWholeFile;

// Polls `condition` until it holds or the bound passes.
bool waitFor(const std::function<bool()>& condition) { return vantorix::testing::waitForProgram(condition); }

int countOf(const std::string& text, const std::string& part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// The program in demo mode with the one keyboard, and the tool beside it
// with its own folders and debug lines on.
class CliForwardTest : public CliFolderTest {
protected:
    void SetUp() override
    {
        CliFolderTest::SetUp();
        if (!m_bus.started())
            GTEST_SKIP() << "no dbus-daemon to start a session bus with";
        // This process asks the bus whether the program has taken its name.
        ::setenv("DBUS_SESSION_BUS_ADDRESS", m_bus.address().c_str(), 1);
    }

    void startProgram(const char* simulate)
    {
        std::vector<std::string> arguments;
        if (simulate)
            arguments.emplace_back(simulate);
        m_program = std::make_unique<RunningProgram>(m_bus.address(), m_folder, arguments);
        ASSERT_TRUE(m_program->started());
        ASSERT_TRUE(waitFor([] { return vantorix::cli::SessionNameHasOwner(vantorix::cli::kProgramService) == true; }))
            << m_program->log();
    }

    // Waits until the program's keyboard answers a command the tool sends it.
    void waitForTheKeyboard()
    {
        ASSERT_TRUE(waitFor([this] {
            const CliResult shown = tool("--simulate show kb-b");
            return shown.exitCode == 0 && ranInTheProgram(shown);
        })) << m_program->log();
    }

    CliResult tool(const std::string& arguments) const
    {
        return runCli(arguments,
                      "VANTORIX_DEBUG=1 DBUS_SESSION_BUS_ADDRESS='" + m_bus.address() + "' " + homeFolders());
    }

    static bool ranInTheProgram(const CliResult& result)
    {
        return contains(result.output, "the running program ran the command for the tool");
    }

    // The JSON `show` printed, without the tool's debug lines around it.
    static Json::Value shownJson(const CliResult& result)
    {
        const std::size_t begin = result.output.find("{\n");
        const std::size_t end = result.output.rfind("\n}");
        Json::Value shown;
        if (begin == std::string::npos || end == std::string::npos)
            return shown;
        std::istringstream text(result.output.substr(begin, end + 2 - begin));
        Json::parseFromStream(Json::CharReaderBuilder(), text, &shown, nullptr);
        return shown;
    }

    // The program's RunCommand called by another client than the tool.
    CliResult callRunCommand(const std::string& arguments) const
    {
        const std::string command = "DBUS_SESSION_BUS_ADDRESS='" + m_bus.address()
                                    + "' gdbus call --session --dest org.vantorix.Vantorix --object-path "
                                      "/org/vantorix/Vantorix --method org.vantorix.Vantorix.RunCommand \""
                                    + arguments + "\" 2>&1";
        return vantorix::testing::runShell(command);
    }

    // The tool alone, no program to send to, on a copy of the program's
    // folders as they are now (profiles, settings, the simulated devices'
    // memory): what the tool prints when it opens the devices itself.
    CliResult toolAlone(const std::string& arguments) const
    {
        std::string folders;
        for (const char* kind : {"data", "config", "state"}) {
            const std::filesystem::path from = m_folder / ("program-" + std::string(kind));
            const std::filesystem::path to = m_folder / ("alone-" + std::string(kind));
            std::filesystem::remove_all(to);
            if (std::filesystem::exists(from))
                std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
            std::string variable = kind;
            std::transform(variable.begin(), variable.end(), variable.begin(), ::toupper);
            folders += " XDG_" + variable + "_HOME='" + to.string() + "'";
        }
        return runCli(arguments + " </dev/null",
                      "cd '" + clientFolder().string() + "' && DBUS_SESSION_BUS_ADDRESS='unix:path="
                          + (m_folder / "no-bus").string() + "'" + folders,
                      vantorix::testing::CliStreams::OutputOnly);
    }

    // The tool beside the program: standard output only, its debug lines
    // in a file of their own (toolLines).
    CliResult toolOutput(const std::string& arguments) const
    {
        std::filesystem::remove(m_folder / "tool.log");
        return runCli(arguments + " </dev/null",
                      "cd '" + clientFolder().string() + "' && VANTORIX_DEBUG_FILE='" + (m_folder / "tool.log").string()
                          + "' DBUS_SESSION_BUS_ADDRESS='" + m_bus.address() + "' " + homeFolders(),
                      vantorix::testing::CliStreams::OutputOnly);
    }
    std::string toolLines() const { return readWholeFile(m_folder / "tool.log"); }

    // The client's working folder, not the program's.
    std::filesystem::path clientFolder() const
    {
        std::filesystem::create_directories(m_folder / "client");
        return m_folder / "client";
    }

    PrivateSessionBus m_bus;
    std::unique_ptr<RunningProgram> m_program;
};

// A picture the keyboard's screen takes: a 160x80 24-bit BMP of one colour.
void writeBmp(const std::filesystem::path& file)
{
    constexpr std::uint32_t kWidth = 160, kHeight = 80, kHeaderSize = 54;
    constexpr std::uint32_t kPixels = kWidth * kHeight * 3;
    std::vector<std::uint8_t> bytes(kHeaderSize + kPixels, 0);
    const auto put32 = [&bytes](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, kHeaderSize + kPixels);
    put32(10, kHeaderSize);
    put32(14, 40);
    put32(18, kWidth);
    put32(22, kHeight);
    bytes[26] = 1;  // planes
    bytes[28] = 24; // bits per pixel
    put32(34, kPixels);
    for (std::size_t i = kHeaderSize; i < bytes.size(); i += 3)
        bytes[i + 1] = 0xFF; // green
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

TEST_F(CliForwardTest, LightingGoesThroughTheProgramToItsDevice)
{
    startProgram("--simulate=kb-b");
    waitForTheKeyboard();
    const std::size_t logBefore = m_program->log().size();

    const CliResult changed = tool("--simulate lighting kb-b --effect 3 --speed 1");
    ASSERT_EQ(changed.exitCode, 0) << changed.output;
    EXPECT_TRUE(ranInTheProgram(changed)) << changed.output;
    // The tool sent no request of its own: its debug lines dump every one.
    EXPECT_EQ(countOf(changed.output, "命令"), 0) << changed.output;

    // The program says who asked, and its process wrote the device.
    const std::string programLines = m_program->log().substr(logBefore);
    EXPECT_TRUE(contains(programLines, "asks the program to run: --simulate lighting kb-b --effect 3 --speed 1"))
        << programLines;
    EXPECT_GT(countOf(programLines, "命令"), 0) << programLines;

    // The program's model (what its page shows) and its device hold the change.
    const CliResult shown = tool("--simulate show kb-b");
    ASSERT_EQ(shown.exitCode, 0) << shown.output;
    EXPECT_TRUE(ranInTheProgram(shown)) << shown.output;
    const Json::Value document = shownJson(shown);
    for (const Json::Value& section : {document["profile"]["LightInfo"], document["device"]}) {
        EXPECT_EQ(section["SelectItem"].asInt(), 3) << document.toStyledString();
        EXPECT_EQ(section["Speed"].asInt(), 1) << document.toStyledString();
    }
    // Nothing of the tool's own: no device was attached here, no profile kept.
    EXPECT_FALSE(std::filesystem::exists(m_folder / "data" / "Vantorix")) << "the tool kept files of its own";
}

// The program owns its bus name a moment before it has opened and read its
// devices; a command sent in between waits for the device instead of being
// told the program has none.
TEST_F(CliForwardTest, ACommandSentAsSoonAsTheProgramAnswersWaitsForItsDevice)
{
    for (int start = 0; start < 3; ++start) {
        SCOPED_TRACE(start);
        startProgram("--simulate=kb-b,hs");
        const CliResult shown = tool("--simulate show kb-b");
        EXPECT_EQ(shown.exitCode, 0) << shown.output;
        EXPECT_TRUE(ranInTheProgram(shown)) << shown.output;
        EXPECT_FALSE(contains(shown.output, "has no open device")) << shown.output;
        const CliResult sound = tool("--simulate sound show hs --json");
        EXPECT_EQ(sound.exitCode, 0) << sound.output;
        // A device the program does not have is still refused.
        EXPECT_EQ(tool("--simulate show ms").exitCode, 1);
        m_program.reset();
    }
}

TEST_F(CliForwardTest, TheProgramAnswersAsTheToolWould)
{
    startProgram("--simulate=kb-b");
    waitForTheKeyboard();
    struct Case {
        const char* arguments;
        int exitCode;
        const char* says;
        const char* saysNot;
    };
    const Case cases[] = {
        // Only the program's devices are there: not the four the tool would simulate.
        {"--simulate list", 0, "product=kb-b", "product=ms"},
        {"--simulate info kb-b", 0, "kb-b (on its cable)", nullptr},
        {"--simulate info kb-b --raw", 0, "\n", "product:"},
        {"--simulate lighting kb-b --effect 200", 2, "--effect 200 is not an effect of this device", nullptr},
        {"--simulate show ms", 1, "vantorix-cli: ", "\"product\""},
        {"--simulate lighting kb-b", 2, "nothing to change", nullptr},
    };
    for (const Case& c : cases) {
        const CliResult result = tool(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments << ": " << result.output;
        EXPECT_TRUE(ranInTheProgram(result)) << c.arguments << ": " << result.output;
        EXPECT_TRUE(contains(result.output, c.says)) << c.arguments << ": " << result.output;
        if (c.saysNot) {
            EXPECT_FALSE(contains(result.output, c.saysNot)) << c.arguments << ": " << result.output;
        }
    }
}

TEST_F(CliForwardTest, TheProgramRunsOnlyTheDeviceCommandsForOtherCallers)
{
    startProgram("--simulate=kb-b");
    struct Case {
        const char* arguments; // as gdbus takes a string array
        const char* reply;
    };
    const Case cases[] = {
        // Not a device command: a path in it is never opened by the program.
        {"['hid-caps', '/etc/passwd']", "(1, '', 'vantorix-cli: hid-caps: the program does not run this command"},
        {"['update', 'check']", "(1, '', 'vantorix-cli: update: the program does not run this command"},
        {"['--simulate', 'shell', 'rm']", "(2, '', \"vantorix-cli: unknown command 'shell'"},
        {"['--simulate', 'show', 'kb-b', '--effect']", "vantorix-cli: --effect needs an effect number"},
    };
    for (const Case& c : cases) {
        const CliResult reply = callRunCommand(c.arguments);
        EXPECT_TRUE(contains(reply.output, c.reply)) << c.arguments << ": " << reply.output;
    }
}

// The program in its demo mode holds no real device: the tool opens them
// itself (none here), not refused as if the program held them.
TEST_F(CliForwardTest, RealDevicesStayTheToolsOwnBesideAProgramInDemoMode)
{
    startProgram("--simulate=kb-b");
    for (const char* arguments : {"show kb-b", "keys show kb-b", "sync kb-b"}) {
        const CliResult result = tool(arguments);
        EXPECT_FALSE(ranInTheProgram(result)) << arguments << ": " << result.output;
        EXPECT_TRUE(contains(result.output, "the running program holds simulated devices")) << result.output;
        EXPECT_FALSE(contains(result.output, "the program is running and owns the devices")) << result.output;
    }
}

TEST_F(CliForwardTest, SimulatedDevicesStayTheToolsOwnBesideAProgramOnRealOnes)
{
    startProgram(nullptr);
    const CliResult shown = tool("--simulate show kb-b");
    ASSERT_EQ(shown.exitCode, 0) << shown.output;
    EXPECT_FALSE(ranInTheProgram(shown)) << shown.output;
    EXPECT_TRUE(contains(shown.output, "the running program holds the real devices")) << shown.output;
    // The tool talked to its own simulated keyboard.
    EXPECT_GT(countOf(shown.output, "命令"), 0) << shown.output;
    EXPECT_TRUE(contains(m_program->log(), "declined")) << m_program->log();
}

// Each device command the program runs for the tool prints what the tool
// prints on its own, from the same files and device memory, and the
// program's own devices and profiles hold the change after it.
TEST_F(CliForwardTest, DeviceCommandsAnswerAsTheToolAloneWould)
{
    constexpr const char* kDevices = "--simulate=kb-b,ms,hs";
    startProgram(kDevices);
    waitForTheKeyboard();
    for (const char* device : {"ms", "hs"})
        ASSERT_TRUE(waitFor([&] { return tool(std::string(kDevices) + " show " + device).exitCode == 0; }))
            << device << ": " << m_program->log();
    writeBmp(clientFolder() / "green.bmp");
    std::ofstream(clientFolder() / "Combo.mac", std::ios::binary)
        << R"({"MacroName":"Combo","Guid":"old","Version":64,"Events":[)"
           R"({"Action":"down","Button":4,"Type":10,"Delay":"120"},{"Action":"up","Button":4,"Type":10,"Delay":"0"}]})";

    struct Case {
        const char* arguments;
        int exitCode;
        const char* says; // in what the program's run printed: its state has changed
    };
    const Case cases[] = {
        {"keys show kb-b --json", 0, "\"key\" : 64"},
        {"keys set kb-b 64 media_mute", 0, ""},
        {"keys show kb-b --json", 0, "\"assignment\" : \"media_mute\""},
        {"keys set kb-b 64 no_such_action", 1, ""},
        {"profile list kb-b --json", 0, "\"selected\" : true"},
        {"profile new kb-b", 0, "profile2\n"},
        {"profile select kb-b profile2", 0, ""},
        {"profile list kb-b --json", 0, "\"name\" : \"profile2\",\n    \"selected\" : true"},
        {"profile select kb-b nobody", 1, ""},
        {"macro import kb-b Combo.mac", 0, "Combo\n"},
        {"macro list kb-b --json", 0, "\"name\" : \"Combo\""},
        {"keys set kb-b 65 Combo", 0, ""},
        // No terminal: the question is refused, as in a script; --yes answers it.
        {"macro delete kb-b Combo", 1, ""},
        {"macro delete kb-b Combo --yes", 0, ""},
        {"macro list kb-b --json", 0, "[]"},
        {"sound set hs --mic-level 30 --voice 2", 0, ""},
        {"sound show hs --json", 0, "\"micLevel\" : 30"},
        {"screen import kb-b green.bmp", 0, "list 1: 1 frame\n"},
        {"screen list kb-b", 0, "list 1: 1 frame\n"},
        {"screen upload kb-b --frame 0", 0, "(100%)\n"},
        {"lighting kb-b --effect 5", 0, ""},
        {"sync kb-b", 0, "ms: effect 2"},
        {"show ms", 0, "\"SelectItem\" : 2"},
    };
    for (const Case& c : cases) {
        const std::string arguments = std::string(kDevices) + " " + c.arguments;
        const CliResult alone = toolAlone(arguments);
        const CliResult forwarded = toolOutput(arguments);
        EXPECT_TRUE(contains(toolLines(), "the running program ran the command for the tool"))
            << c.arguments << ": " << toolLines();
        EXPECT_EQ(countOf(toolLines(), "命令"), 0) << c.arguments << ": the tool sent a request of its own";
        EXPECT_EQ(forwarded.exitCode, c.exitCode) << c.arguments << ": " << forwarded.output;
        EXPECT_EQ(forwarded.exitCode, alone.exitCode) << c.arguments;
        EXPECT_EQ(forwarded.output, alone.output) << c.arguments;
        EXPECT_TRUE(contains(forwarded.output, c.says)) << c.arguments << ": " << forwarded.output;
    }
    // One process talked to the devices: the tool sent no request of its own.
    EXPECT_FALSE(std::filesystem::exists(m_folder / "data" / "Vantorix")) << "the tool kept files of its own";
}

TEST_F(CliForwardTest, DpiAndTheOnlyLeftButtonThroughTheProgram)
{
    startProgram("--simulate=ms");
    ASSERT_TRUE(waitFor([&] { return tool("--simulate=ms show ms").exitCode == 0; })) << m_program->log();
    const auto stageOne = [this] {
        return shownJson(tool("--simulate=ms show ms"))["device"]["Stages"][0]["X"].asInt();
    };

    const CliResult set = tool("--simulate=ms dpi ms --stage 1 --dpi 5100");
    ASSERT_EQ(set.exitCode, 0) << set.output;
    EXPECT_TRUE(ranInTheProgram(set)) << set.output;
    EXPECT_EQ(stageOne(), 49);

    const CliResult beyond = tool("--simulate=ms dpi ms --stage 1 --dpi 99999");
    EXPECT_EQ(beyond.exitCode, 2) << beyond.output;
    EXPECT_TRUE(ranInTheProgram(beyond)) << beyond.output;
    EXPECT_TRUE(contains(beyond.output, "outside the sensor's range 100-9900")) << beyond.output;
    EXPECT_EQ(stageOne(), 49);

    const CliResult left = tool("--simulate=ms keys set ms 0 mouse_key_right");
    EXPECT_EQ(left.exitCode, 1) << left.output;
    EXPECT_TRUE(ranInTheProgram(left)) << left.output;
    EXPECT_TRUE(contains(left.output, "only key with the left button")) << left.output;
    EXPECT_TRUE(contains(tool("--simulate=ms keys show ms").output, "0\tmouse_key_left\tmouse_key_left\n"));
}

TEST_F(CliForwardTest, AProfileWhoseMacrosDoNotFitIsRefusedByTheProgram)
{
    startProgram("--simulate=ms");
    ASSERT_TRUE(waitFor([&] { return tool("--simulate=ms show ms").exitCode == 0; })) << m_program->log();
    // A macro of 600 events: the mouse keeps 2048 bytes.
    std::string events;
    for (int i = 0; i < 600; ++i)
        events += std::string(i ? "," : "") + R"({"Action":")" + (i % 2 ? "up" : "down")
                  + R"(","Button":4,"Type":10,"Delay":"10"})";
    std::ofstream(clientFolder() / "Long.mac", std::ios::binary)
        << R"({"MacroName":"Long","Guid":"old","Version":64,"Events":[)" + events + "]}";
    ASSERT_EQ(tool("--simulate=ms macro import ms " + (clientFolder() / "Long.mac").string()).exitCode, 0);
    ASSERT_EQ(tool("--simulate=ms profile new ms").exitCode, 0);
    // Profile 2 plays it on the back button, with another polling rate: its
    // file as the user left it.
    const CliResult list = toolOutput("--simulate=ms profile list ms --json");
    Json::Value rows;
    std::istringstream text(list.output);
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), text, &rows, nullptr)) << list.output;
    ASSERT_EQ(rows.size(), 2u) << list.output;
    const std::filesystem::path file =
        m_folder / "program-data" / "Vantorix" / "mouse" / (rows[1]["id"].asString() + ".Json");
    Json::Value profile;
    std::istringstream saved(readWholeFile(file));
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), saved, &profile, nullptr)) << file;
    const Json::Value before = shownJson(tool("--simulate=ms show ms"))["device"];
    profile["Device"][0]["ReportStages"]["StageActive"] = before["PollingRate"].asInt() == 1 ? 2 : 1;
    profile["Device"][0]["KeyList"][4]["Assignment"] = 0x700000;
    std::ofstream(file, std::ios::binary) << profile.toStyledString();

    const CliResult refused = tool("--simulate=ms profile select ms profile2");
    EXPECT_EQ(refused.exitCode, 1) << refused.output;
    EXPECT_TRUE(ranInTheProgram(refused)) << refused.output;
    EXPECT_TRUE(contains(refused.output, "its macros do not fit into the device's macro memory")) << refused.output;
    EXPECT_EQ(shownJson(tool("--simulate=ms show ms"))["device"], before) << "the mouse was written";
    EXPECT_TRUE(contains(toolOutput("--simulate=ms profile list ms").output, "* profile1\n"));
}

TEST_F(CliForwardTest, FilesAreTheClientsWhereverTheProgramRuns)
{
    startProgram("--simulate=kb-b");
    waitForTheKeyboard();
    const std::filesystem::path programFolder = std::filesystem::current_path();
    std::filesystem::remove(programFolder / "exported.json");

    // Relative to the tool's working folder, not the program's.
    const CliResult exported = toolOutput("--simulate profile export kb-b profile1 exported.json");
    ASSERT_EQ(exported.exitCode, 0) << toolLines();
    EXPECT_TRUE(std::filesystem::exists(clientFolder() / "exported.json"));
    EXPECT_FALSE(std::filesystem::exists(programFolder / "exported.json"));

    const CliResult imported = toolOutput("--simulate profile import kb-b exported.json");
    ASSERT_EQ(imported.exitCode, 0) << toolLines();
    EXPECT_TRUE(contains(toolLines(), "the running program ran the command for the tool")) << toolLines();
    const std::string name = imported.output.substr(0, imported.output.find('\n'));
    EXPECT_FALSE(name.empty());
    EXPECT_TRUE(contains(toolOutput("--simulate profile list kb-b").output, "  " + name + "\n"));

    // Another caller's relative path is refused, not read from the program's folder.
    const CliResult relative =
        callRunCommand("['--simulate', 'profile', 'import', 'kb-b', 'exported.json']");
    EXPECT_TRUE(contains(relative.output, "(2, '', 'vantorix-cli: profile: exported.json: the program takes files by "
                                          "their absolute paths only"))
        << relative.output;
}

// A FIFO named as a picture or an export target: the program refuses it at
// once instead of waiting for a writer, replaces nothing, and the commands
// after it still run.
TEST_F(CliForwardTest, AFifoNeitherHoldsUpTheProgramNorIsReplacedByIt)
{
    startProgram("--simulate=kb-b");
    waitForTheKeyboard();
    const std::filesystem::path fifo = clientFolder() / "picture.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string bounded = "DBUS_SESSION_BUS_ADDRESS='" + m_bus.address() + "' " + homeFolders() + " timeout 30";
    for (const char* command :
         {"--simulate screen import kb-b ", "--simulate profile export kb-b profile1 ", "--simulate screen export kb-b "}) {
        const CliResult result = runCli(command + fifo.string(), bounded);
        EXPECT_EQ(result.exitCode, 1) << command << ": " << result.output;
        struct stat info {};
        EXPECT_TRUE(::lstat(fifo.c_str(), &info) == 0 && S_ISFIFO(info.st_mode)) << command << ": the FIFO was replaced";
    }
    const CliResult shown = tool("--simulate show kb-b");
    EXPECT_EQ(shown.exitCode, 0) << shown.output;
    EXPECT_TRUE(ranInTheProgram(shown)) << shown.output;
}

// The program has no terminal: the tool asks the program's question on its
// own and sends the answer along.
TEST_F(CliForwardTest, TheToolAsksTheProgramsQuestionOnItsTerminal)
{
    if (vantorix::testing::runShell("command -v script >/dev/null").exitCode != 0)
        GTEST_SKIP() << "no script(1) to give the tool a terminal";
    startProgram("--simulate=kb-b");
    waitForTheKeyboard();
    std::ofstream(clientFolder() / "Combo.mac", std::ios::binary)
        << R"({"MacroName":"Combo","Guid":"old","Version":64,"Events":[)"
           R"({"Action":"down","Button":4,"Type":10,"Delay":"120"},{"Action":"up","Button":4,"Type":10,"Delay":"0"}]})";
    ASSERT_EQ(toolOutput("--simulate macro import kb-b Combo.mac").exitCode, 0) << toolLines();
    ASSERT_EQ(toolOutput("--simulate keys set kb-b 65 Combo").exitCode, 0) << toolLines();
    ASSERT_TRUE(contains(toolOutput("--simulate keys show kb-b").output, "\tCombo\n"));

    // The tool on a terminal, the user typing `answer`.
    const auto onTerminal = [this](const char* answer) {
        return vantorix::testing::runShell("printf '" + std::string(answer) + "\\n' | DBUS_SESSION_BUS_ADDRESS='"
                                           + m_bus.address() + "' " + homeFolders() + " script -qec '" + std::string(VANTORIX_CLI) + " --simulate macro delete kb-b Combo' /dev/null");
    };
    const CliResult no = onTerminal("n");
    EXPECT_EQ(no.exitCode, 1) << no.output;
    EXPECT_TRUE(contains(no.output, "The selected profile's keys play 'Combo'; they go back to their defaults. "
                                    "Delete it? [y/N]"))
        << no.output;
    EXPECT_TRUE(contains(no.output, "nothing was changed")) << no.output;
    EXPECT_TRUE(contains(toolOutput("--simulate macro list kb-b").output, "Combo"));

    const CliResult yes = onTerminal("y");
    EXPECT_EQ(yes.exitCode, 0) << yes.output;
    EXPECT_TRUE(contains(yes.output, "Delete it? [y/N]")) << yes.output;
    EXPECT_EQ(toolOutput("--simulate macro list kb-b").output, "");
    EXPECT_FALSE(contains(toolOutput("--simulate keys show kb-b").output, "\tCombo\n")) << "the key is back to its default";
}

// The two keyboard generations share a product id. Attached together, each
// keeps its own profiles: a key set on one and an effect set on the other,
// each through the running program, are both there after a restart.
TEST_F(CliForwardTest, TwoKeyboardsKeepTheirOwnProfilesOverARestart)
{
    const std::string devices = "--simulate=kb-a,kb-b ";
    const auto waitForBoth = [&] {
        for (const char* keyboard : {"kb-a", "kb-b"})
            ASSERT_TRUE(waitFor([&] {
                const CliResult shown = tool(devices + "show " + keyboard);
                return shown.exitCode == 0 && ranInTheProgram(shown);
            })) << keyboard << ": " << m_program->log();
    };
    const auto keyA = [&](const char* keyboard) {
        const CliResult shown = toolOutput(devices + "keys show " + keyboard + " --json");
        EXPECT_EQ(shown.exitCode, 0) << toolLines();
        for (const Json::Value& row : vantorix::parseJsonText(shown.output))
            if (row["key"].asInt() == 64)
                return row["assignment"].asString();
        return std::string("no key 64");
    };
    startProgram("--simulate=kb-a,kb-b");
    waitForBoth();
    const CliResult key = toolOutput(devices + "keys set kb-a keyboard_key_A keyboard_key_B");
    ASSERT_EQ(key.exitCode, 0) << toolLines();
    const CliResult effect = toolOutput(devices + "lighting kb-b --effect 5");
    ASSERT_EQ(effect.exitCode, 0) << toolLines();
    EXPECT_TRUE(contains(toolLines(), "the running program ran the command for the tool")) << toolLines();

    m_program.reset();
    startProgram("--simulate=kb-a,kb-b");
    waitForBoth();
    EXPECT_EQ(keyA("kb-a"), "keyboard_key_B");
    EXPECT_EQ(keyA("kb-b"), "keyboard_key_A") << "kb-a's key reached the other keyboard";
    const Json::Value kbB = shownJson(tool(devices + "show kb-b"));
    EXPECT_EQ(kbB["profile"]["LightInfo"]["SelectItem"].asInt(), 5) << kbB.toStyledString();
    const Json::Value kbA = shownJson(tool(devices + "show kb-a"));
    EXPECT_NE(kbA["profile"]["LightInfo"]["SelectItem"].asInt(), 5) << "kb-b's effect reached the other keyboard";
    // Each has a folder of its own; the first to attach keeps the kind's.
    const std::filesystem::path data = m_folder / "program-data" / "Vantorix";
    EXPECT_TRUE(std::filesystem::exists(data / "keyboard" / "ProfileList.ini"));
    EXPECT_TRUE(std::filesystem::exists(data / "keyboard-kb-a" / "ProfileList.ini")
                || std::filesystem::exists(data / "keyboard-kb-b" / "ProfileList.ini"));
}

} // namespace
