/*
 * Tests HidrawBackend against a fake sysfs tree and /dev folder made of plain files, and HidrawIo
 * against a Unix socket pair. HidrawFixture builds three hidraw nodes under a temporary root named
 * per process and per test. It wires each node's class link and device link so a walk can go from
 * sys/class/hidraw to the HID device folder, then up to the USB interface and USB device folders.
 * The backend tests cover enumeration, describing nodes, opening by path and refusing paths that
 * match no present interface. The I/O tests cover report-id filtering, timeouts, abort and device
 * loss.
 */
#include "devicelink/hidraw_backend.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "hex_bytes.h"

namespace vantorix {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::hexBytes;

// Two top-level collections with ids: vendor (input ids 1 and 2, output id 1)
// and consumer (input id 3).
constexpr std::string_view kTwoCollections =
    "06 00 ff 09 01 a1 01 85 01 09 01 15 00 26 ff 00 75 08 95 3f 81 02 09 01 91 02"
    " 85 02 09 02 95 07 81 02 c0"
    "05 0c 09 01 a1 01 85 03 09 e9 09 ea 15 00 25 01 75 01 95 02 81 02 95 06 81 03 c0";
// One vendor collection without ids.
constexpr std::string_view kOneCollection =
    "06 00 ff 09 01 a1 01 09 01 15 00 26 ff 00 75 08 95 40 81 02 09 01 91 02 c0";

// A sysfs tree and a /dev folder of plain files in a fresh temporary folder:
//   hidraw0: keyboard 320f:5055 interface 0, a descriptor that does not parse
//   hidraw1: keyboard 320f:5055 interface 1, two collections, ids in uevent
//   hidraw2: headset 0c76:1630 interface 3, one collection, ids only in the USB device
class HidrawFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The pid and the test name keep parallel runs and different tests from sharing a folder.
        root = fs::temp_directory_path() /
               ("vantorix-hidraw-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what a run that ended before TearDown left behind; otherwise
        // create_directory_symlink below would throw on an existing link.
        fs::remove_all(root);
        fs::create_directories(root / "dev");
        // This USB device folder holds the ids and bcdDevice shared by interfaces 0 and 1.
        const fs::path keyboard = root / "sys/devices/pci0000:00/usb1/1-1";
        writeFile(keyboard / "idVendor", "320f\n");
        writeFile(keyboard / "idProduct", "5055\n");
        // Expected back as versionNumber 0x0104 from describe(1).
        writeFile(keyboard / "bcdDevice", "0104\n");
        addNode(0, keyboard / "1-1:1.0", "00", "0003:320F:5055.0001", "HID_ID=0003:0000320F:00005055\n",
                hexBytes("05 01 09 06 a1 01 81"));
        // hidraw1's uevent carries HID_ID, so vendor and product can be taken from it.
        addNode(1, keyboard / "1-1:1.1", "01", "0003:320F:5055.0002",
                "DRIVER=hid-generic\nHID_ID=0003:0000320F:00005055\nHID_NAME=Keyboard\n", hexBytes(kTwoCollections));
        const fs::path headset = root / "sys/devices/pci0000:00/usb1/1-2";
        writeFile(headset / "idVendor", "0c76\n");
        writeFile(headset / "idProduct", "1630\n");
        // This uevent has no HID_ID line, so the ids must come from idVendor and idProduct in the
        // USB device folder above the interface.
        addNode(2, headset / "1-2:1.3", "03", "0003:0C76:1630.0003", "DRIVER=hid-generic\n",
                hexBytes(kOneCollection));
    }

    // remove_all deletes the symlinks themselves without following them.
    void TearDown() override { fs::remove_all(root); }

    // Parent folders are created first, so callers can name a file at any depth. Binary mode keeps
    // descriptor bytes unchanged.
    static void writeFile(const fs::path& path, std::string_view content)
    {
        fs::create_directories(path.parent_path());
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the next step reads or links it.
        std::ofstream(path, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
    }

    // Lays out bInterfaceNumber in the interface folder, uevent and report_descriptor in the HID
    // device folder, and hidraw/hidrawN with a device link back to that folder. It also adds a
    // class link under sys/class/hidraw and an empty file under dev.
    void addNode(int number, const fs::path& usbInterface, std::string_view interfaceNumber,
                 const std::string& hidName, std::string_view uevent, const std::vector<std::uint8_t>& descriptor)
    {
        const std::string node = "hidraw" + std::to_string(number);
        writeFile(usbInterface / "bInterfaceNumber", std::string(interfaceNumber) + "\n");
        const fs::path hid = usbInterface / hidName;
        writeFile(hid / "uevent", uevent);
        // The raw bytes are viewed as chars so writeFile can write them as they are.
        writeFile(hid / "report_descriptor",
                  std::string_view(reinterpret_cast<const char*>(descriptor.data()), descriptor.size()));
        fs::create_directories(hid / "hidraw" / node);
        // From hid/hidraw/hidrawN, "../.." resolves to the HID device folder, which is where the
        // uevent and descriptor sit.
        fs::create_directory_symlink("../..", hid / "hidraw" / node / "device");
        fs::create_directories(root / "sys/class/hidraw");
        // The link is relative to the class folder, so it resolves to the node folder wherever
        // root lies.
        fs::create_directory_symlink(fs::relative(hid / "hidraw" / node, root / "sys/class/hidraw"),
                                     root / "sys/class/hidraw" / node);
        // An empty regular file is enough for the backend to find and open the node. Removing it,
        // or its permissions, drives the NotFound and PermissionDenied cases.
        writeFile(root / "dev" / node, "");
    }

    HidrawBackend backend() const { return HidrawBackend((root / "sys").string(), (root / "dev").string()); }
    // rest is appended as is, so it must begin with '/'.
    std::string dev(std::string_view rest) const { return (root / "dev").string() + std::string(rest); }

    fs::path root;
};

TEST_F(HidrawFixture, EnumeratesOnePathPerCollection)
{
    auto hid = backend();
    // One path per top-level collection is expected: hidraw1's two collections get col01 and
    // col02, while hidraw2's single collection gets no col tag.
    const auto paths = hid.enumerate();
    ASSERT_TRUE(paths);
    // hidraw0's descriptor does not parse, so it cannot be used and is left out.
    EXPECT_EQ(*paths, (std::vector<std::string>{
                          dev("/hidraw1#vid_320f&pid_5055&mi_01&col01"),
                          dev("/hidraw1#vid_320f&pid_5055&mi_01&col02"),
                          dev("/hidraw2#vid_0c76&pid_1630&mi_03"),
                      }));

    const auto keyboard = hid.describe(1);
    ASSERT_TRUE(keyboard);
    EXPECT_EQ(keyboard->attributes.versionNumber, 0x0104);
    EXPECT_EQ(keyboard->collections.size(), 2u);
    // hidraw0's descriptor fails to parse and hidraw7 does not exist; both give an empty result.
    EXPECT_FALSE(hid.describe(0));
    EXPECT_FALSE(hid.describe(7));
}

TEST_F(HidrawFixture, EnumerationWithoutTheHidrawClassFindsNothing)
{
    // The sys root points at a folder that does not exist. Enumeration still succeeds, with an
    // empty list rather than a failure.
    HidrawBackend hid((root / "nothing").string(), (root / "dev").string());
    const auto paths = hid.enumerate();
    ASSERT_TRUE(paths);
    EXPECT_TRUE(paths->empty());
}

TEST_F(HidrawFixture, OpensTheCollectionThePathNames)
{
    auto hid = backend();
    // Starting at Failed lets the test see open overwrite it with None on success.
    HidOpenError error = HidOpenError::Failed;
    auto consumer = hid.open(dev("/hidraw1#vid_320f&pid_5055&mi_01&col02"), HidAccess::ReadWrite,
                             HidSharing::ReadWrite, &error);
    ASSERT_TRUE(consumer);
    EXPECT_EQ(error, HidOpenError::None);
    // col02 selects collection index 1: path tags count from 1, topLevelCollection counts from 0.
    EXPECT_EQ(consumer->topLevelCollection(), 1);
    EXPECT_EQ(consumer->attributes().vendorId, 0x320f);
    EXPECT_EQ(consumer->attributes().productId, 0x5055);
    // The connection returns the node's whole descriptor, both collections included, not only the
    // one opened.
    EXPECT_EQ(consumer->reportDescriptor(), hexBytes(kTwoCollections));

    auto headset = hid.open(dev("/hidraw2#vid_0c76&pid_1630&mi_03"), HidAccess::Read, HidSharing::ReadOnly, &error);
    ASSERT_TRUE(headset);
    // On a single-collection node, a path without a col tag selects collection 0.
    EXPECT_EQ(headset->topLevelCollection(), 0);
    EXPECT_EQ(headset->attributes().vendorId, 0x0c76); // from the USB device: no HID_ID line
    // Opened for reading only: writing is refused without touching the node.
    const std::uint8_t report[] = {0, 1};
    EXPECT_EQ(headset->write(report, 0).status, HidIoStatus::Failed);

    // HidAccess::None still opens the node, but reads are then refused with Failed.
    auto probe = hid.open(dev("/hidraw2#vid_0c76&pid_1630&mi_03"), HidAccess::None, HidSharing::ReadWrite, &error);
    ASSERT_TRUE(probe);
    std::uint8_t buffer[8];
    EXPECT_EQ(probe->read(buffer, 0).status, HidIoStatus::Failed);
}

TEST_F(HidrawFixture, RefusesPathsThatNameNoPresentInterface)
{
    // Only the dev file is removed; the sysfs entries for hidraw2 stay, which is the "node gone
    // from /dev" row.
    fs::remove(root / "dev/hidraw2");
    const struct {
        const char* name;
        std::string path;
        HidOpenError error;
    } kCases[] = {
        {"other product on the node", dev("/hidraw1#vid_320f&pid_5088&mi_01&col01"), HidOpenError::NotFound},
        {"other interface", dev("/hidraw1#vid_320f&pid_5055&mi_03&col01"), HidOpenError::NotFound},
        {"collection beyond the last", dev("/hidraw1#vid_320f&pid_5055&mi_01&col03"), HidOpenError::NotFound},
        {"no collection on a shared node", dev("/hidraw1#vid_320f&pid_5055&mi_01"), HidOpenError::NotFound},
        {"unparsable descriptor", dev("/hidraw0#vid_320f&pid_5055&mi_00"), HidOpenError::NotFound},
        {"node gone from /dev", dev("/hidraw2#vid_0c76&pid_1630&mi_03"), HidOpenError::NotFound},
        {"not a hidraw node", "/etc/passwd#vid_320f&pid_5055&mi_01&col01", HidOpenError::NotFound},
        {"escaping the device folder", dev("/hidraw1/../../x#vid_320f&pid_5055&mi_01&col01"),
         HidOpenError::NotFound},
        {"empty", "", HidOpenError::NotFound},
    };
    auto hid = backend();
    for (const auto& row : kCases) {
        SCOPED_TRACE(row.name);
        // Starting at None makes each row prove that open set the error.
        HidOpenError error = HidOpenError::None;
        EXPECT_FALSE(hid.open(row.path, HidAccess::ReadWrite, HidSharing::ReadWrite, &error));
        EXPECT_EQ(error, row.error);
    }
}

TEST_F(HidrawFixture, NodeWithoutPermissionIsReportedAsSuch)
{
    // Root passes file permission checks, so the denial cannot be provoked.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root opens every file";
    // With no permission bits the node exists but cannot be opened, which must map to
    // PermissionDenied rather than NotFound.
    fs::permissions(root / "dev/hidraw2", fs::perms::none);
    auto hid = backend();
    HidOpenError error = HidOpenError::None;
    EXPECT_FALSE(hid.open(dev("/hidraw2#vid_0c76&pid_1630&mi_03"), HidAccess::ReadWrite, HidSharing::ReadWrite,
                          &error));
    EXPECT_EQ(error, HidOpenError::PermissionDenied);
}

// The report I/O over a socket pair, which keeps report boundaries as a
// hidraw node does.
class HidrawIoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        int fds[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds), 0);
        // ours goes to HidrawIo, and device plays the hidraw node's other end.
        ours = UniqueFd(fds[0]);
        device = UniqueFd(fds[1]);
    }

    void send(std::string_view hex)
    {
        const auto bytes = hexBytes(hex);
        // Each call is one write, so each hex string arrives as one report.
        ASSERT_EQ(::write(device.get(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    static std::vector<std::uint8_t> bytesRead(const std::vector<std::uint8_t>& buffer, const HidIoResult& result)
    {
        // Only the first result.bytes of the buffer belong to the report.
        return {buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(result.bytes)};
    }

    UniqueFd ours;
    UniqueFd device;
};

TEST_F(HidrawIoTest, ReadsWholeReportsOfItsOwnCollection)
{
    // Only reports whose first byte is 1 or 2 pass. The 03 and 05 reports around them are skipped,
    // so the two reads return the id 1 and id 2 reports in order.
    HidrawIo io(std::move(ours), {1, 2}, true);
    send("03 aa");          // the other collection's
    send("01 10 20 30");
    send("05 bb");          // not this collection's either
    send("02 40");
    std::vector<std::uint8_t> buffer(64);
    auto result = io.read(buffer, 1000);
    ASSERT_EQ(result.status, HidIoStatus::Ok);
    EXPECT_EQ(bytesRead(buffer, result), hexBytes("01 10 20 30"));
    result = io.read(buffer, 1000);
    ASSERT_EQ(result.status, HidIoStatus::Ok);
    EXPECT_EQ(bytesRead(buffer, result), hexBytes("02 40"));

    // A report longer than the buffer is cut to it.
    send("01 01 02 03 04 05");
    std::vector<std::uint8_t> small(3);
    // The 6-byte report is cut to the 3-byte buffer and still counts as Ok.
    result = io.read(small, 1000);
    ASSERT_EQ(result.status, HidIoStatus::Ok);
    EXPECT_EQ(small, hexBytes("01 01 02"));
}

TEST_F(HidrawIoTest, TimesOutWhenOnlyOtherCollectionsReport)
{
    HidrawIo io(std::move(ours), {1}, true);
    send("03 aa");
    std::vector<std::uint8_t> buffer(8);
    // Timeout 0 returns at once. At 30 ms the call waits and still sees only the id 3 report,
    // which never counts.
    EXPECT_EQ(io.read(buffer, 0).status, HidIoStatus::TimedOut);
    EXPECT_EQ(io.read(buffer, 30).status, HidIoStatus::TimedOut);
}

TEST_F(HidrawIoTest, ReportsWithoutIdsGetAZeroIdAndWritesPassUnchanged)
{
    HidrawIo io(std::move(ours), {}, false);
    send("aa bb");
    std::vector<std::uint8_t> buffer(8);
    const auto result = io.read(buffer, 1000);
    ASSERT_EQ(result.status, HidIoStatus::Ok);
    // With no ids, a 0 is put in front, so two bytes sent become three read.
    EXPECT_EQ(bytesRead(buffer, result), hexBytes("00 aa bb"));

    // hidraw wants the 0 id in front and drops it itself.
    const auto report = hexBytes("00 11 22");
    const auto written = io.write(report, 1000);
    ASSERT_EQ(written.status, HidIoStatus::Ok);
    // The count includes the leading 0 id.
    EXPECT_EQ(written.bytes, 3u);
    std::uint8_t received[8];
    ASSERT_EQ(::read(device.get(), received, sizeof received), 3);
    // The peer receives the 0 id unchanged.
    EXPECT_EQ(std::vector<std::uint8_t>(received, received + 3), report);
}

TEST_F(HidrawIoTest, AbortReleasesABlockedReadAndEveryLaterCall)
{
    HidrawIo io(std::move(ours), {1}, true);
    auto reader = std::async(std::launch::async, [&io] {
        std::vector<std::uint8_t> buffer(8);
        // With no time limit, only abort or device loss can end this read.
        return io.read(buffer, kInfiniteTimeout).status;
    });
    // abort may come before the read starts; both orders must give Aborted.
    io.abort();
    ASSERT_EQ(reader.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(reader.get(), HidIoStatus::Aborted);

    // Data queued after abort is never delivered: the aborted state persists for reads and writes.
    send("01 02");
    std::vector<std::uint8_t> buffer(8);
    EXPECT_EQ(io.read(buffer, kInfiniteTimeout).status, HidIoStatus::Aborted);
    EXPECT_EQ(io.write(hexBytes("01 02"), kInfiniteTimeout).status, HidIoStatus::Aborted);
    io.abort(); // again: harmless
}

TEST_F(HidrawIoTest, DeviceGoneEndsABlockedRead)
{
    HidrawIo io(std::move(ours), {1}, true);
    send("01 09");
    auto reader = std::async(std::launch::async, [&io] {
        std::vector<std::uint8_t> buffer(8);
        const auto first = io.read(buffer, kInfiniteTimeout).status;
        // The first read takes the queued report; the second blocks until the peer closes.
        return std::pair(first, io.read(buffer, kInfiniteTimeout).status);
    });
    // Resetting the handle closes the peer end, which the blocked read must report as Gone.
    device = UniqueFd();
    ASSERT_EQ(reader.wait_for(5s), std::future_status::ready);
    const auto [first, second] = reader.get();
    EXPECT_EQ(first, HidIoStatus::Ok); // queued before the loss
    EXPECT_EQ(second, HidIoStatus::Gone);
}

} // namespace
} // namespace vantorix
