// `vantorix-cli doctor`: one line per finding about each attached device and
// the desktop, naming the udev rule where access is refused.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include "cli/doctor.h"
#include "cli/xembed_tray.h"
#include "simulator/simulated_backend.h"

#include "cli_run.h"
#include "denied_backend.h"

using namespace vantorix;
using vantorix::testing::DeniedBackend;

namespace {

// A substring match, not a whole-line one: a finding counts if `part` appears anywhere in any
// line. An empty list gives false.
bool anyLineHas(const std::vector<std::string>& lines, const std::string& part)
{
    for (const std::string& line : lines)
        if (line.find(part) != std::string::npos)
            return true;
    return false;
}

// Builds the failure message: each finding on its own line, so a failed expectation prints
// everything Diagnose said.
std::string joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    return all;
}

// A machine's root with what the doctor looks at: udev rule folders and /proc.
class DoctorTest : public ::testing::Test {
protected:
    // Each case starts from a root that holds only proc. No rule is installed and no process holds
    // a device until the case adds them.
    void SetUp() override
    {
        // Clearing first drops anything an earlier run with the same pid left at this path.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "proc");
        system.root = root;
        // The bus query reads the member `bus` through `this` each time it is called, so a case
        // can change the answer between Diagnose calls.
        system.busNameOwned = [this](const char*) { return bus; };
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    // The rule file holds only a comment line. These cases therefore see the rule reported as
    // installed from its presence at that path alone.
    void installRule(const char* folder)
    {
        std::filesystem::create_directories(root / folder);
        std::ofstream(root / folder / "70-vantorix.rules") << "# rule\n";
    }
    // A process that has `node` open on descriptor 3.
    void holdOpen(const char* pid, const char* name, const std::string& node)
    {
        // The link target is the device path as the backend names it (sim:kb-b). The comm file
        // gives the program name that the finding reports beside the pid.
        const auto process = root / "proc" / pid;
        std::filesystem::create_directories(process / "fd");
        std::filesystem::create_symlink(node, process / "fd" / "3");
        std::ofstream(process / "comm") << name << "\n";
    }

    // One per process: the cases run side by side.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("vantorix-doctor-test-" + std::to_string(::getpid()));
    // Points Diagnose at the test root instead of the machine's, and carries the desktop queries
    // that the cases replace.
    cli::DoctorSystem system;
    // The answer busNameOwned gives: nullopt for no session bus, false for a bus with no
    // StatusNotifier area, true for a bus that has one.
    std::optional<bool> bus = true;
};

TEST_F(DoctorTest, RefusedAccessNamesTheUdevRuleAndWhatToDoWhetherItIsInstalledOrNot)
{
    // Enumeration works, but any open that asks for access fails with PermissionDenied, which is
    // what yields the permission finding.
    DeniedBackend backend;
    std::vector<std::string> findings = cli::Diagnose(backend, system);
    EXPECT_TRUE(anyLineHas(findings, "permission denied")) << joined(findings);
    EXPECT_TRUE(anyLineHas(findings, "70-vantorix.rules is not installed: install the vantorix package, which puts it "
                                     "in /usr/lib/udev/rules.d"))
        << joined(findings);
    EXPECT_FALSE(anyLineHas(findings, "packaging/")) << "no path of the source tree: " << joined(findings);

    // The same backend is diagnosed again after the rule is put in the packaged folder. The advice
    // turns from installing to replugging.
    installRule("usr/lib/udev/rules.d");
    findings = cli::Diagnose(backend, system);
    EXPECT_TRUE(anyLineHas(findings, "usr/lib/udev/rules.d/70-vantorix.rules is installed: replug")) << joined(findings);
    EXPECT_FALSE(anyLineHas(findings, "not installed"));
}

// The next device needs the rule too: said with no device attached.
TEST_F(DoctorTest, SaysWhetherTheRuleIsInstalledWithNoDeviceAttached)
{
    // A backend with no products, so every finding concerns the machine and none a device.
    const auto none = sim::SimulatedBackend::create("none");
    std::vector<std::string> findings = cli::Diagnose(*none, system);
    EXPECT_TRUE(anyLineHas(findings, "the udev rule 70-vantorix.rules is not installed")) << joined(findings);
    // The rule in etc/udev/rules.d counts as well, and the finding names whichever folder holds
    // it.
    installRule("etc/udev/rules.d");
    findings = cli::Diagnose(*none, system);
    EXPECT_TRUE(anyLineHas(findings, "etc/udev/rules.d/70-vantorix.rules is installed")) << joined(findings);
    EXPECT_FALSE(anyLineHas(findings, "not installed")) << joined(findings);
}

TEST_F(DoctorTest, ReadyDevicesAndOtherProgramsHoldingThemAreNamed)
{
    const auto backend = sim::SimulatedBackend::create("kb-b");
    // The holder exists only in the fake root/proc, as a fd link to the device path plus a comm
    // file.
    holdOpen("4242", "othertool", "sim:kb-b");
    const std::vector<std::string> findings = cli::Diagnose(*backend, system);
    EXPECT_TRUE(anyLineHas(findings, ": ready")) << joined(findings);
    EXPECT_TRUE(anyLineHas(findings, "also open in othertool (pid 4242)")) << joined(findings);
    EXPECT_FALSE(anyLineHas(findings, "permission denied"));
}

TEST_F(DoctorTest, TheDesktopsSessionBusAndNotificationArea)
{
    const auto none = sim::SimulatedBackend::create("none");
    installRule("usr/lib/udev/rules.d");
    struct Case {
        std::optional<bool> bus; // whether a StatusNotifier area runs
        bool xembed;             // whether an XEmbed tray runs
        std::vector<const char*> findings;
    };
    // With no bus at all, the bus finding appears. The notification area is missing only when
    // there is neither a StatusNotifier area nor an XEmbed tray, as in the first and third rows.
    const Case cases[] = {
        {std::nullopt, false, {"no session bus", "no notification area"}},
        {std::nullopt, true, {"no session bus"}},
        {false, false, {"no notification area"}},
        {false, true, {}}, // an XEmbed tray on X11 is a notification area too
        {true, false, {}},
    };
    for (const Case& c : cases) {
        bus = c.bus;
        // The lambda refers to the current row and is replaced on each pass before Diagnose calls
        // it.
        system.xembedTray = [&c] { return c.xembed; };
        const std::vector<std::string> findings = cli::Diagnose(*none, system);
        SCOPED_TRACE(joined(findings));
        EXPECT_TRUE(anyLineHas(findings, "no supported device is attached"));
        EXPECT_TRUE(anyLineHas(findings, "70-vantorix.rules is installed"));
        for (const char* finding : c.findings)
            EXPECT_TRUE(anyLineHas(findings, finding)) << finding;
        // Two baseline lines (no device attached, rule installed) plus the row's own findings.
        // With a bus and a StatusNotifier area, nothing is said about the desktop, so the count is
        // 2 + 0.
        EXPECT_EQ(findings.size(), 2 + c.findings.size());
    }
}

// A real XEmbed tray on a virtual X server: it owns _NET_SYSTEM_TRAY_S<screen>.
class FakeTray {
public:
    // Retries up to 100 times, 50 ms apart (about five seconds), because the Xvfb started just
    // before may not accept connections yet. On giving up, the connection stays null.
    explicit FakeTray(const std::string& display)
    {
        for (int i = 0; i < 100; ++i) {
            m_connection = xcb_connect(display.c_str(), &m_screen);
            if (!xcb_connection_has_error(m_connection))
                return;
            // A failed xcb_connect still returns a connection object, which must be disconnected
            // before the next try.
            xcb_disconnect(m_connection);
            m_connection = nullptr;
            ::usleep(50000);
        }
    }
    ~FakeTray()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
    }
    bool connected() const { return m_connection != nullptr; }
    // Takes the selection as a tray does; false when it did not get it.
    bool take()
    {
        // The atom name carries the screen number xcb_connect reported; screen 0 gives
        // _NET_SYSTEM_TRAY_S0.
        const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(m_screen);
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
        if (!atom)
            return false;
        const xcb_window_t window = xcb_generate_id(m_connection);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        // An unmapped 1x1 input-only window is enough to own the selection.
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_set_selection_owner(m_connection, window, atom->atom, XCB_CURRENT_TIME);
        // xcb replies are allocated with malloc, so free releases them.
        std::free(atom);
        // The flush sends the queued requests, so the ownership has reached the server before
        // XEmbedTrayRuns asks.
        return xcb_flush(m_connection) > 0;
    }

private:
    xcb_connection_t* m_connection = nullptr;
    int m_screen = 0;
};

TEST(DoctorTrayTest, AnXEmbedTrayOnTheDisplayIsFound)
{
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "Xvfb is not installed";
    // A display number from 300 to 899 derived from the pid, so test processes running side by
    // side tend to pick different displays.
    const std::string display = ":" + std::to_string(300 + ::getpid() % 600);
    const pid_t server = ::fork();
    if (server == 0) {
        // Only the child's stderr is silenced; the test's own output is untouched.
        std::freopen("/dev/null", "w", stderr);
        ::execlp("Xvfb", "Xvfb", display.c_str(), "-nolisten", "tcp", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // A failed fork returns -1 and no server exists.
    ASSERT_GT(server, 0);
    {
        // Scoped so the tray's connection closes before the server is stopped.
        FakeTray tray(display);
        ASSERT_TRUE(tray.connected());
        ::setenv("DISPLAY", display.c_str(), 1);
        // The display is up here but nothing owns the selection yet, so the false shows the owner
        // is what is checked, not just the display.
        EXPECT_FALSE(cli::XEmbedTrayRuns());
        ASSERT_TRUE(tray.take());
        EXPECT_TRUE(cli::XEmbedTrayRuns());
    }
    ::unsetenv("DISPLAY");
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);
}

// Runs the real command on whatever machine runs the tests, so only the exit code and non-empty
// output are checked, never particular findings.
TEST(DoctorCommandTest, OnThisMachineItSaysWhatItFindsAndSucceeds)
{
    const vantorix::testing::CliResult result = vantorix::testing::runCli("doctor");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_FALSE(result.output.empty());
}

} // namespace
