// `vantorix-cli doctor`: one line per finding about each attached device and
// the desktop, naming the udev rule where access is refused.
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "cli/doctor.h"
#include "simulator/simulated_backend.h"

#include "cli_run.h"
#include "denied_backend.h"

using namespace vantorix;
using vantorix::testing::DeniedBackend;

namespace {

bool anyLineHas(const std::vector<std::string>& lines, const std::string& part)
{
    for (const std::string& line : lines)
        if (line.find(part) != std::string::npos)
            return true;
    return false;
}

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
    void SetUp() override
    {
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "proc");
        system.root = root;
        system.busNameOwned = [this](const char*) { return bus; };
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    void installRule(const char* folder)
    {
        std::filesystem::create_directories(root / folder);
        std::ofstream(root / folder / "70-vantorix.rules") << "# rule\n";
    }
    // A process that has `node` open on descriptor 3.
    void holdOpen(const char* pid, const char* name, const std::string& node)
    {
        const auto process = root / "proc" / pid;
        std::filesystem::create_directories(process / "fd");
        std::filesystem::create_symlink(node, process / "fd" / "3");
        std::ofstream(process / "comm") << name << "\n";
    }

    // One per process: the cases run side by side.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("vantorix-doctor-test-" + std::to_string(::getpid()));
    cli::DoctorSystem system;
    std::optional<bool> bus = true;
};

TEST_F(DoctorTest, RefusedAccessNamesTheUdevRuleAndWhatToDoWhetherItIsInstalledOrNot)
{
    DeniedBackend backend;
    std::vector<std::string> findings = cli::Diagnose(backend, system);
    EXPECT_TRUE(anyLineHas(findings, "permission denied")) << joined(findings);
    EXPECT_TRUE(anyLineHas(findings, "70-vantorix.rules is not installed: sudo install")) << joined(findings);

    installRule("usr/lib/udev/rules.d");
    findings = cli::Diagnose(backend, system);
    EXPECT_TRUE(anyLineHas(findings, "usr/lib/udev/rules.d/70-vantorix.rules is installed: replug")) << joined(findings);
    EXPECT_FALSE(anyLineHas(findings, "not installed"));
}

TEST_F(DoctorTest, ReadyDevicesAndOtherProgramsHoldingThemAreNamed)
{
    const auto backend = sim::SimulatedBackend::create("kb-b");
    holdOpen("4242", "othertool", "sim:kb-b");
    const std::vector<std::string> findings = cli::Diagnose(*backend, system);
    EXPECT_TRUE(anyLineHas(findings, ": ready")) << joined(findings);
    EXPECT_TRUE(anyLineHas(findings, "also open in othertool (pid 4242)")) << joined(findings);
    EXPECT_FALSE(anyLineHas(findings, "permission denied"));
}

TEST_F(DoctorTest, TheDesktopsSessionBusAndNotificationArea)
{
    const auto none = sim::SimulatedBackend::create("none");
    struct Case {
        std::optional<bool> bus;
        const char* finding; // nullptr: nothing to say
    };
    const Case cases[] = {
        {std::nullopt, "no session bus"},
        {false, "no notification area"},
        {true, nullptr},
    };
    for (const Case& c : cases) {
        bus = c.bus;
        const std::vector<std::string> findings = cli::Diagnose(*none, system);
        EXPECT_TRUE(anyLineHas(findings, "no supported device is attached")) << joined(findings);
        if (c.finding)
            EXPECT_TRUE(anyLineHas(findings, c.finding)) << joined(findings);
        else
            EXPECT_EQ(findings.size(), 1u) << joined(findings);
    }
}

TEST(DoctorCommandTest, OnThisMachineItSaysWhatItFindsAndSucceeds)
{
    const vantorix::testing::CliResult result = vantorix::testing::runCli("doctor");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_FALSE(result.output.empty());
}

} // namespace
