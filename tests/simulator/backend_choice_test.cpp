/*
 * Checks how ChooseHidBackend picks a HID backend from an optional product list. No list gives the
 * machine's hidraw devices. A list gives simulated devices that keep no report log. A list with an
 * unknown name gives null, with that name in the error text. All tests share one state folder: it
 * is put into XDG_STATE_HOME during static initialisation and removed by a global environment once
 * the tests end, so device memory saved by one backend can be read by a later one.
 */
#include "simulator/backend_choice.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "devicelink/command_channel.h"
#include "devicelink/hid_device.h"
#include "devicelink/hidraw_backend.h"
#include "simulator/simulated_backend.h"

namespace vantorix {
namespace {

using namespace std::chrono_literals;

// The demo keeps its devices' memory in the user's state folder; these tests
// keep theirs in a folder of their own, set before anything reads it.
const std::filesystem::path kStateHome = [] {
    // The process id in the folder name keeps two runs of this binary from sharing device memory.
    auto path = std::filesystem::path(testing::TempDir()) / ("backend_choice_" + std::to_string(::getpid()));
    ::setenv("XDG_STATE_HOME", path.c_str(), 1);
    return path;
}();

// gtest runs TearDown once, after every test has finished, removing the shared folder and every
// memory file saved into it.
class RemoveStateHome : public testing::Environment {
public:
    void TearDown() override { std::filesystem::remove_all(kStateHome); }
};
// Registering during static initialisation puts the environment in place before RUN_ALL_TESTS;
// gtest takes ownership of the object made with new.
[[maybe_unused]] const auto* const kRemoveStateHome = testing::AddGlobalTestEnvironment(new RemoveStateHome);

TEST(BackendChoice, NoProductListMeansTheMachinesDevices)
{
    std::string error;
    const auto backend = ChooseHidBackend(std::nullopt, &error);
    // A non-null dynamic_cast proves the concrete type; a null backend fails here too.
    EXPECT_NE(dynamic_cast<HidrawBackend*>(backend.get()), nullptr);
}

TEST(BackendChoice, AProductListMeansSimulatedDevicesThatKeepNoLog)
{
    std::string error;
    const auto backend = ChooseHidBackend("kb-b,ms", &error);
    auto* simulated = dynamic_cast<sim::SimulatedBackend*>(backend.get());
    ASSERT_NE(simulated, nullptr) << error;
    EXPECT_TRUE(simulated->isPlugged("kb-b"));
    EXPECT_TRUE(simulated->isPlugged("ms"));
    EXPECT_FALSE(simulated->isPlugged("pad"));

    // A demo that runs for days must not keep what its devices received.
    HidDevice keyboard(*backend);
    // Dereferencing commandPath assumes kb-b is plugged, which the checks above established.
    ASSERT_TRUE(keyboard.Open(*simulated->commandPath("kb-b"), HidAccess::ReadWrite, HidSharing::ReadWrite));
    const std::array<std::uint8_t, 64> request{4, 1, 0, 1};
    std::size_t written = 0;
    ASSERT_TRUE(keyboard.Write(request, written, 100));
    // The begun-config counter shows that the report reached the firmware, even though received()
    // stays empty below.
    EXPECT_EQ(simulated->firmware("kb-b")->counters().configsBegun, 1);
    EXPECT_TRUE(simulated->received().empty());
}

TEST(BackendChoice, SimulatedDevicesKeepTheirMemoryInTheStateFolderFromOneRunToTheNext)
{
    EXPECT_EQ(SimulatorMemoryFolder(), kStateHome / "Vantorix" / "simulator");
    const std::array<std::uint8_t, 8> record{0, 5, 4, 1, 0, 1, 0x12, 0x34};
    CommandTimings timings;
    // A zero end-of-config pause keeps EndConfig from making the test wait.
    timings.endConfigPause = 0ms;
    {
        std::string error;
        const auto backend = ChooseHidBackend("pad", &error);
        auto* simulated = dynamic_cast<sim::SimulatedBackend*>(backend.get());
        ASSERT_NE(simulated, nullptr) << error;
        CommandChannel channel(*backend, timings);
        ASSERT_TRUE(channel.Attach(*simulated->commandPath("pad"), kSelectKeep));
        ASSERT_EQ(channel.BeginConfig(), CommandResult::Ok);
        ASSERT_EQ(channel.WriteSettings(record, 0), CommandResult::Ok);
        ASSERT_EQ(channel.EndConfig(), CommandResult::Ok);
    }
    std::string error;
    // A second backend, with a different product list that still has a pad, gets its settings only
    // from what the first one left in the folder.
    const auto backend = ChooseHidBackend("all", &error);
    auto* simulated = dynamic_cast<sim::SimulatedBackend*>(backend.get());
    ASSERT_NE(simulated, nullptr) << error;
    CommandChannel channel(*backend, timings);
    ASSERT_TRUE(channel.Attach(*simulated->commandPath("pad"), kSelectKeep));
    std::array<std::uint8_t, 8> readBack{};
    ASSERT_EQ(channel.ReadSettings(readBack, 0), CommandResult::Ok);
    EXPECT_EQ(readBack, record);
}

TEST(BackendChoice, AnUnknownProductIsRefusedWithTheReason)
{
    std::string error;
    // One bad name rejects the whole list, not just that entry.
    EXPECT_EQ(ChooseHidBackend("kb-b,nothing", &error), nullptr);
    EXPECT_NE(error.find("nothing"), std::string::npos) << error;
}

} // namespace
} // namespace vantorix
