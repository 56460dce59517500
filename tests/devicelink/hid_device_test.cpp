/*
 * Tests HidDevice against a fake backend whose connections never deliver data, so every read
 * blocks until abort() is called. QuietBackend counts open calls, fails any path containing
 * "missing" with NotFound, and otherwise hands out a QuietConnection serving its current
 * descriptor. A test may swap that descriptor before opening. The tests check that Close releases
 * a reader blocked without a time limit, that failed opens leave the device closed with the error
 * recorded, and that enumerated paths come out one at a time until they run out or are freed.
 */
#include "devicelink/hid_device.h"

#include <condition_variable>
#include <future>
#include <mutex>

#include <gtest/gtest.h>

#include "hex_bytes.h"

namespace vantorix {
namespace {

using namespace std::chrono_literals;
using test::hexBytes;

// A connection whose reads wait for abort(), as a quiet device does.
class QuietConnection : public HidConnection {
public:
    explicit QuietConnection(std::vector<std::uint8_t> descriptor) : m_descriptor(std::move(descriptor)) {}

    HidAttributes attributes() const override { return {0x320f, 0x5055, 0x0104}; }
    std::vector<std::uint8_t> reportDescriptor() const override { return m_descriptor; }
    int topLevelCollection() const override { return 0; }

    // Both arguments are ignored. The call waits on the condition variable until abort() sets
    // m_abort, then reports Aborted with zero bytes, so abort() is the only way out.
    HidIoResult read(std::span<std::uint8_t>, int) override
    {
        std::unique_lock lock(m_mutex);
        // The predicate form returns at once if abort() already ran before read was entered, and
        // it also absorbs spurious wakeups.
        m_aborted.wait(lock, [this] { return m_abort; });
        return {HidIoStatus::Aborted, 0};
    }
    HidIoResult write(std::span<const std::uint8_t> report, int) override
    {
        std::lock_guard lock(m_mutex);
        // Before abort, every write succeeds in full. After it, writes report Aborted and zero
        // bytes.
        return {m_abort ? HidIoStatus::Aborted : HidIoStatus::Ok, m_abort ? 0 : report.size()};
    }
    void abort() override
    {
        std::lock_guard lock(m_mutex);
        // The flag is set under the mutex, so a reader between checking the predicate and starting
        // to wait cannot miss the notification.
        m_abort = true;
        m_aborted.notify_all();
    }

private:
    std::vector<std::uint8_t> m_descriptor;
    std::mutex m_mutex;
    std::condition_variable m_aborted;
    bool m_abort = false;
};

class QuietBackend : public HidBackend {
public:
    std::optional<std::vector<std::string>> enumerate() override { return paths; }
    std::unique_ptr<HidConnection> open(const std::string& path, HidAccess, HidSharing, HidOpenError* error) override
    {
        // The count is raised before the path check, so a test can tell whether the backend was
        // asked at all, even for a path that then fails.
        ++opens;
        if (path.find("missing") != std::string::npos) {
            *error = HidOpenError::NotFound;
            return nullptr;
        }
        // The connection gets the descriptor as it stands at this call, so changing descriptor
        // later affects only later opens.
        return std::make_unique<QuietConnection>(descriptor);
    }

    std::vector<std::string> paths = {"fake#vid_320f&pid_5055&mi_01&col02", "fake#vid_320f&pid_5055&mi_03"};
    std::vector<std::uint8_t> descriptor =
        hexBytes("06 00 ff 09 01 a1 01 85 04 09 02 15 00 26 ff 00 75 08 95 3f 81 02 09 03 91 02 c0");
    int opens = 0;
};

TEST(HidDeviceTest, CloseReleasesAReadWithoutTimeLimit)
{
    QuietBackend backend;
    HidDevice device(backend);
    // The mi_01 and col02 tags of this path are what interfaceNumber and collectionNumber are
    // expected to report below.
    ASSERT_TRUE(device.Open("fake#vid_320f&pid_5055&mi_01&col02", HidAccess::ReadWrite, HidSharing::ReadWrite));
    EXPECT_EQ(device.inputReport().size(), 64u);
    EXPECT_EQ(device.interfaceNumber(), 1);
    EXPECT_EQ(device.collectionNumber(), 2);

    auto reader = std::async(std::launch::async, [&device] {
        std::vector<std::uint8_t> buffer(64);
        // Starting at 99 lets the test see that a failed Read resets the count to 0.
        std::size_t bytes = 99;
        const bool ok = device.Read(buffer, bytes, kInfiniteTimeout);
        return std::pair(ok, bytes);
    });
    // Close may run before or after the reader enters Read; the test expects false and 0 bytes in
    // either order.
    device.Close();
    // The 5 s bound turns a hang into a test failure instead of a stalled run.
    ASSERT_EQ(reader.wait_for(5s), std::future_status::ready);
    const auto [ok, bytes] = reader.get();
    EXPECT_FALSE(ok);
    EXPECT_EQ(bytes, 0u);
    EXPECT_FALSE(device.isOpen());
    device.Close(); // closing a closed object does nothing
}

TEST(HidDeviceTest, OpenFailuresLeaveTheObjectClosed)
{
    QuietBackend backend;
    HidDevice device(backend);

    // One character over kMaxPathLength.
    EXPECT_FALSE(device.Open(std::string(HidDevice::kMaxPathLength + 1, 'x'), HidAccess::ReadWrite,
                             HidSharing::ReadWrite));
    EXPECT_EQ(backend.opens, 0); // refused before the backend is asked

    EXPECT_FALSE(device.Open("fake-missing", HidAccess::ReadWrite, HidSharing::ReadWrite));
    EXPECT_EQ(device.lastOpenError(), HidOpenError::NotFound);

    backend.descriptor = hexBytes("06 00 ff 09 01 a1 01"); // never ends its collection
    // This path has no "missing" in it, so the backend opens it; the failure then comes from the
    // descriptor and is reported as Failed.
    EXPECT_FALSE(device.Open("fake#vid_320f", HidAccess::ReadWrite, HidSharing::ReadWrite));
    EXPECT_EQ(device.lastOpenError(), HidOpenError::Failed);
    EXPECT_FALSE(device.isOpen());
    EXPECT_TRUE(device.inputReport().empty());
}

TEST(HidDeviceTest, PathsAreHandedOutInOrder)
{
    QuietBackend backend;
    HidDevice device(backend);
    // Before any enumeration there is no list, so nothing is handed out.
    EXPECT_FALSE(device.NextPath());
    ASSERT_TRUE(device.EnumeratePaths());
    EXPECT_EQ(device.NextPath(), backend.paths[0]);
    EXPECT_EQ(device.NextPath(), backend.paths[1]);
    EXPECT_FALSE(device.NextPath());
    ASSERT_TRUE(device.EnumeratePaths()); // starts over
    EXPECT_EQ(device.NextPath(), backend.paths[0]);
    // Freeing drops the remaining paths even though the list was not exhausted.
    device.FreePaths();
    EXPECT_FALSE(device.NextPath());
}

} // namespace
} // namespace vantorix
