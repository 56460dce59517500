// Devices found as they come and go: announced arrivals and removals reach
// the device list without a polling pass, an interface that was refused is
// looked at again, and a backend without announcements is polled.

#include <atomic>
#include <chrono>

#include <unistd.h>

#include <gtest/gtest.h>

#include "devicelink/hidraw_backend.h"
#include "devices/device_manager.h"
#include "platform/manual_clock.h"
#include "simulator/simulated_backend.h"

using namespace std::chrono_literals;
using namespace vantorix;

namespace {

constexpr int kKbBSlot = 2;

// The simulator seen through another backend: without its announcements, or
// refusing the first opens of every interface as a busy node would.
class WrappedBackend final : public HidBackend {
public:
    WrappedBackend(HidBackend& inner, bool announces, int refusals)
        : m_inner(inner), m_announces(announces), m_refusals(refusals)
    {
    }

    std::optional<std::vector<std::string>> enumerate() override { return m_inner.enumerate(); }
    std::unique_ptr<HidConnection> open(const std::string& path, HidAccess access, HidSharing sharing,
                                        HidOpenError* error) override
    {
        if (access != HidAccess::None && m_refusals.fetch_sub(1) > 0) {
            if (error)
                *error = HidOpenError::Busy;
            return nullptr;
        }
        return m_inner.open(path, access, sharing, error);
    }
    std::unique_ptr<HidChangeMonitor> watchChanges(std::string* why) override
    {
        return m_announces ? m_inner.watchChanges(why) : HidBackend::watchChanges(why);
    }

private:
    HidBackend& m_inner;
    bool m_announces;
    std::atomic<int> m_refusals;
};

struct HotPlugRig {
    HotPlugRig(HidBackend& backend, std::chrono::milliseconds interval)
    {
        DeviceManagerOptions options;
        // One per process: the cases run side by side.
        options.userDataFolder =
            std::filesystem::temp_directory_path() / ("vantorix-hot-plug-test-" + std::to_string(::getpid()));
        options.discoveryInterval = interval;
        manager = std::make_unique<DeviceManager>(backend, clock, clock, options);
        clock.setBackgroundWork([this] { return manager->deviceWorkIdle(); });
        manager->Start();
    }
    ~HotPlugRig()
    {
        manager->Stop();
        clock.setBackgroundWork({});
    }
    bool present(int slot) const { return manager->interfaceSlots()[slot].present != 0; }

    ManualClock clock;
    std::unique_ptr<DeviceManager> manager;
};

TEST(HotPlugTest, AnnouncedArrivalsAndRemovalsNeedNoPollingPass)
{
    auto sim = sim::SimulatedBackend::create("none");
    // An interval no test outlives: only announcements can bring a device in.
    HotPlugRig rig(*sim, 1h);
    ASSERT_TRUE(rig.manager->watchesChanges());

    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(sim->plug("kb-b"));
        ASSERT_TRUE(rig.clock.runUntil([&] { return rig.present(kKbBSlot); })) << round;
        ASSERT_TRUE(sim->unplug("kb-b"));
        ASSERT_TRUE(rig.clock.runUntil([&] { return !rig.present(kKbBSlot); })) << round;
    }
}

TEST(HotPlugTest, ABusyInterfaceIsTriedAgainWithoutAnAnnouncement)
{
    auto sim = sim::SimulatedBackend::create("none");
    WrappedBackend backend(*sim, /*announces=*/true, /*refusals=*/3);
    HotPlugRig rig(backend, 5ms);
    ASSERT_TRUE(sim->plug("kb-b"));
    EXPECT_TRUE(rig.clock.runUntil([&] { return rig.present(kKbBSlot); }));
}

TEST(HotPlugTest, ABackendWithoutAnnouncementsIsLookedAtItsInterval)
{
    auto sim = sim::SimulatedBackend::create("none");
    WrappedBackend backend(*sim, /*announces=*/false, /*refusals=*/0);
    HotPlugRig rig(backend, 5ms);
    EXPECT_FALSE(rig.manager->watchesChanges());
    ASSERT_TRUE(sim->plug("kb-b"));
    EXPECT_TRUE(rig.clock.runUntil([&] { return rig.present(kKbBSlot); }));
    ASSERT_TRUE(sim->unplug("kb-b"));
    EXPECT_TRUE(rig.clock.runUntil([&] { return !rig.present(kKbBSlot); }));
}

TEST(HotPlugTest, AFixtureNodeTreeIsNeverWatched)
{
    HidrawBackend fixture("/tmp/no-such-sysfs", "/tmp/no-such-dev");
    std::string why;
    EXPECT_EQ(fixture.watchChanges(&why), nullptr);
    EXPECT_FALSE(why.empty());
}

} // namespace
