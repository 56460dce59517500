#include "simulator/backend_choice.h"

#include <gtest/gtest.h>

#include "devicelink/hid_device.h"
#include "devicelink/hidraw_backend.h"
#include "simulator/simulated_backend.h"

namespace vantorix {
namespace {

TEST(BackendChoice, NoProductListMeansTheMachinesDevices)
{
    std::string error;
    const auto backend = ChooseHidBackend(std::nullopt, &error);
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
    ASSERT_TRUE(keyboard.Open(*simulated->commandPath("kb-b"), HidAccess::ReadWrite, HidSharing::ReadWrite));
    const std::array<std::uint8_t, 64> request{4, 1, 0, 1};
    std::size_t written = 0;
    ASSERT_TRUE(keyboard.Write(request, written, 100));
    EXPECT_EQ(simulated->firmware("kb-b")->counters().configsBegun, 1);
    EXPECT_TRUE(simulated->received().empty());
}

TEST(BackendChoice, AnUnknownProductIsRefusedWithTheReason)
{
    std::string error;
    EXPECT_EQ(ChooseHidBackend("kb-b,nothing", &error), nullptr);
    EXPECT_NE(error.find("nothing"), std::string::npos) << error;
}

} // namespace
} // namespace vantorix
