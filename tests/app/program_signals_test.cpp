// The desktop ends the program at logout with SIGTERM, a terminal with
// SIGINT: either ends it as its menu's Exit does, with what it changed kept.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <filesystem>
#include <string>
#include <thread>

#include <json/reader.h>

#include <gtest/gtest.h>

#include "../cli/cli_run.h"
#include "../support/private_session_bus.h"
#include "../support/running_program.h"
#include "cli/dbus_call.h"

namespace {

using namespace std::chrono_literals;
using vantorix::testing::CliFolderTest;
using vantorix::testing::CliResult;
using vantorix::testing::contains;
using vantorix::testing::PrivateSessionBus;
using vantorix::testing::RunningProgram;

// Wraps the shared helper so each lambda below converts to a std::function. How long it waits is
// up to that helper.
bool waitFor(const std::function<bool()>& condition) { return vantorix::testing::waitForProgram(condition); }

class ProgramSignalsTest : public CliFolderTest {
protected:
    // Runs before each test. The bus member is already built by then, so only whether it started
    // is checked here.
    void SetUp() override
    {
        CliFolderTest::SetUp();
        // With a bus, its address is exported with overwrite on, so calls made from this process,
        // such as the owner check in the test, go to the private bus and not the user's.
        if (!m_bus.started())
            GTEST_SKIP() << "no dbus-daemon to start a session bus with";
        ::setenv("DBUS_SESSION_BUS_ADDRESS", m_bus.address().c_str(), 1);
    }

    // The tool, through the running program.
    CliResult tool(const std::string& arguments) const
    {
        // The address is single-quoted because it goes into a string of environment settings, and
        // the fixture's home folders are appended to that string.
        return vantorix::testing::runCli(arguments, "DBUS_SESSION_BUS_ADDRESS='" + m_bus.address() + "' "
                                                        + homeFolders());
    }

    // The tool alone on the program's folders, once the program has ended.
    CliResult toolOnProgramFolders(const std::string& arguments) const
    {
        // The bus is pointed at a path in the test folder instead of the private bus, and the XDG
        // folders at the program-data, -config and -state subfolders, so what is shown comes from
        // the files the program kept. Only standard output is taken because the test parses it as
        // JSON.
        return vantorix::testing::runCli(
            arguments, "DBUS_SESSION_BUS_ADDRESS='unix:path=" + (m_folder / "no-bus").string() + "' XDG_DATA_HOME='"
                           + (m_folder / "program-data").string() + "' XDG_CONFIG_HOME='"
                           + (m_folder / "program-config").string() + "' XDG_STATE_HOME='"
                           + (m_folder / "program-state").string() + "'",
            vantorix::testing::CliStreams::OutputOnly);
    }

    // Built with the fixture, before SetUp, which skips the test when it did not start.
    PrivateSessionBus m_bus;
};

// Each signal gets a fresh program, a change made through the tool, then the signal, and then
// checks of the exit status, the log and the stored setting.
TEST_F(ProgramSignalsTest, TerminationSignalsEndTheProgramAsItsExitDoes)
{
    struct Case {
        int signal;
        int effect;
    };
    // The two effects differ, so the checks of the second case cannot be met by a value the first
    // case stored.
    for (const Case c : {Case{SIGTERM, 3}, Case{SIGINT, 5}}) {
        SCOPED_TRACE(c.signal);
        RunningProgram program(m_bus.address(), m_folder, {"--simulate=kb-b"});
        ASSERT_TRUE(program.started());
        // Waits until the program owns its service name, so the tool's call that follows reaches
        // it. The log explains a start that never gets there.
        ASSERT_TRUE(waitFor([] { return vantorix::cli::SessionNameHasOwner(vantorix::cli::kProgramService) == true; }))
            << program.log();
        const CliResult changed = tool("--simulate lighting kb-b --effect " + std::to_string(c.effect));
        ASSERT_EQ(changed.exitCode, 0) << changed.output;

        // An empty result means the program was still running when terminate gave up on it.
        const std::optional<int> status = program.terminate(c.signal);
        ASSERT_TRUE(status.has_value()) << "the program did not end";
        EXPECT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
        // A program killed by the signal compares as -1, which no exit status equals, so only a
        // normal exit with status 0 passes.
        EXPECT_EQ(WIFEXITED(*status) ? WEXITSTATUS(*status) : -1, 0);
        // The orderly way: devices and their threads stopped, discovery ended.
        const std::string log = program.log();
        // Each line is searched for anywhere in the collected log, so the order in which they
        // appear is not checked.
        EXPECT_TRUE(contains(log, "退出测试")) << log;
        EXPECT_TRUE(contains(log, "抓取设备线程设定退出")) << log;

        // The profile and the keyboard's memory hold the change at the next start.
        const CliResult shown = toolOnProgramFolders("--simulate show kb-b");
        ASSERT_EQ(shown.exitCode, 0) << shown.output;
        Json::Value document;
        std::istringstream text(shown.output);
        ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), text, &document, nullptr)) << shown.output;
        // Both the saved profile and the keyboard's own memory must carry the effect chosen in
        // this case.
        EXPECT_EQ(document["profile"]["LightInfo"]["SelectItem"].asInt(), c.effect) << shown.output;
        EXPECT_EQ(document["device"]["SelectItem"].asInt(), c.effect) << shown.output;
    }
}

} // namespace
