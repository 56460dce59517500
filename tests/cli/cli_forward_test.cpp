// The tool while the program runs: its device commands go to the program
// over the session bus and run there on the program's own device objects,
// so one process alone talks to each device.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <json/reader.h>

#include <gtest/gtest.h>

#include "../support/private_session_bus.h"
#include "cli/dbus_call.h"
#include "cli_run.h"

namespace {

using namespace std::chrono_literals;
using vantorix::testing::CliFolderTest;
using vantorix::testing::CliResult;
using vantorix::testing::contains;
using vantorix::testing::PrivateSessionBus;
using vantorix::testing::runCli;

constexpr auto kBound = 20s;

// Polls `condition` until it holds or the bound passes.
template <typename Condition>
bool waitFor(Condition condition)
{
    const auto end = std::chrono::steady_clock::now() + kBound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int countOf(const std::string& text, const std::string& part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// The real program on the test's own bus, the offscreen desktop and folders
// of the test's own; ended, by its id, with the test.
class RunningProgram {
public:
    RunningProgram(const std::string& busAddress, const std::filesystem::path& folder, const char* simulate)
        : m_log(folder / "program.log")
    {
        std::filesystem::create_directories(folder / "instance");
        m_pid = ::fork();
        if (m_pid != 0)
            return;
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", busAddress.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (folder / "program-data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (folder / "program-config").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (folder / "program-state").c_str(), 1);
        ::setenv("VANTORIX_DEBUG_FILE", m_log.c_str(), 1);
        ::unsetenv("VANTORIX_DEBUG");
        // What the desktop plugin says is not the test's business.
        if (const int quiet = ::open("/dev/null", O_WRONLY); quiet >= 0) {
            ::dup2(quiet, STDOUT_FILENO);
            ::dup2(quiet, STDERR_FILENO);
        }
        const std::string instance = (folder / "instance").string();
        if (simulate)
            ::execl(VANTORIX_PROGRAM, VANTORIX_PROGRAM, simulate, "--instance", instance.c_str(), nullptr);
        else
            ::execl(VANTORIX_PROGRAM, VANTORIX_PROGRAM, "--instance", instance.c_str(), nullptr);
        ::_exit(127);
    }
    ~RunningProgram()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGTERM);
        const bool ended = waitFor([this] { return ::waitpid(m_pid, nullptr, WNOHANG) == m_pid; });
        if (!ended) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool started() const { return m_pid > 0; }
    std::string log() const { return readFile(m_log); }

private:
    std::filesystem::path m_log;
    pid_t m_pid = -1;
};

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
        m_program = std::make_unique<RunningProgram>(m_bus.address(), m_folder, simulate);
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

    PrivateSessionBus m_bus;
    std::unique_ptr<RunningProgram> m_program;
};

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

} // namespace
