/*
 * Checks that simulated devices keep their memory in one file per firmware, inside a state folder,
 * from one backend to the next. A change is saved by the EndConfig that follows it, and is also
 * kept when the backend is destroyed. Nothing is written when nothing changed. A file the device
 * cannot take is renamed aside with ".bad-" in its name, and factory contents are used instead.
 * The fixture gives each test its own folder, named by pid and test name. Its start and stop
 * helpers create and destroy a backend and a CommandChannel, so each stop and start pair stands
 * for one process ending and the next beginning.
 */
#include "simulator/firmware_store.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <numeric>

#include "devicelink/command_channel.h"
#include "simulator/simulated_backend.h"

namespace vantorix::sim {
namespace {

using namespace std::chrono_literals;

// Counting bytes from start, wrapping past 255.
std::vector<std::uint8_t> ramp(std::size_t count, std::uint8_t start)
{
    std::vector<std::uint8_t> bytes(count);
    std::iota(bytes.begin(), bytes.end(), start);
    return bytes;
}

// Reads a whole file as bytes; a missing file gives an empty vector, because the stream fails and
// both iterators compare equal.
std::vector<std::uint8_t> fileBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the file's contents, truncating anything that was there.
void writeFile(const std::filesystem::path& file, std::span<const std::uint8_t> bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The tests compare inode numbers to tell whether a memory file was rewritten; 0 means stat
// failed.
ino_t inodeOf(const std::filesystem::path& file)
{
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? info.st_ino : 0;
}

// A state folder of its own for each test.
class FirmwareStoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        m_folder = std::filesystem::path(testing::TempDir()) /
                   ("firmware_store_" + std::to_string(::getpid()) + "_" + test->name());
        // Clears anything an earlier run left under the same name, so each test starts from an
        // empty folder.
        std::filesystem::remove_all(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    // A backend whose devices keep their memory in the test's folder, and a
    // channel to one of its products as the device manager opens it.
    void start(std::string_view product)
    {
        // The channel holds a reference to the backend, so it is released before assigning the new
        // backend destroys the old one.
        channel.reset();
        // The reports are logged, memory goes to the test's folder, and the null argument means no
        // error text is collected.
        backend = SimulatedBackend::create(product, nullptr, ReportLog::Keep, m_folder);
        ASSERT_TRUE(backend);
        CommandTimings timings;
        timings.endConfigPause = 0ms;
        channel = std::make_unique<CommandChannel>(*backend, timings);
        // Only ms-rx is attached as a receiver; every other product here is attached as a mouse
        // kind.
        ASSERT_TRUE(channel->Attach(*backend->commandPath(product), AttachSelection(kindOf(product))));
    }
    // Channel first, then backend: destroying the backend is what ends a simulated process and
    // writes any memory that is not yet saved.
    void stop()
    {
        channel.reset();
        backend.reset();
    }
    static DeviceKind kindOf(std::string_view product)
    {
        return product == "ms-rx" ? DeviceKind::MouseReceiver : DeviceKind::Mouse;
    }

    // Returns the first result that is not Ok. With endConfig false, the configuration stays open,
    // so a test can look at the folder before the device applies it.
    int writeSettings(std::span<const std::uint8_t> bytes, std::uint16_t base, bool endConfig = true)
    {
        int result = channel->BeginConfig();
        if (result == CommandResult::Ok)
            result = channel->WriteSettings(bytes, base);
        if (result == CommandResult::Ok && endConfig)
            result = channel->EndConfig();
        return result;
    }

    std::filesystem::path file(std::string_view name) const { return m_folder / name; }
    // Memory files that were set aside are the ones with ".bad-" in their name.
    std::vector<std::filesystem::path> setAside() const
    {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder)) {
            if (entry.path().filename().string().find(".bad-") != std::string::npos)
                found.push_back(entry.path());
        }
        return found;
    }

    std::filesystem::path m_folder;
    std::unique_ptr<SimulatedBackend> backend;
    std::unique_ptr<CommandChannel> channel;
};

TEST_F(FirmwareStoreTest, WhatADeviceWasToldIsThereAfterTheProcessEnds)
{
    struct Row {
        std::string_view product; // the interface the writes go through
        std::string_view file;    // the memory it reaches
    };
    // Writes made through ms-rx land in ms.mem, because the receiver and the mouse reach one
    // firmware.
    const Row rows[] = {{"kb-b", "kb-b.mem"}, {"ms-rx", "ms.mem"}, {"hs", "hs.mem"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.product));
        const std::vector<std::uint8_t> record = ramp(48, 0x40);
        const std::vector<std::uint8_t> keys = ramp(kMaxDataLength, 3);
        start(row.product);
        ASSERT_EQ(writeSettings(record, 49), CommandResult::Ok);
        ASSERT_EQ(channel->BeginConfig(), CommandResult::Ok);
        ASSERT_EQ(channel->WriteKeyMap(keys, 0), CommandResult::Ok);
        ASSERT_EQ(channel->EndConfig(), CommandResult::Ok);
        stop();
        EXPECT_TRUE(std::filesystem::exists(file(row.file)));

        // A fresh backend can only return these bytes by loading the file the previous one saved.
        start(row.product);
        std::vector<std::uint8_t> readBack(record.size());
        ASSERT_EQ(channel->ReadSettings(readBack, 49), CommandResult::Ok);
        EXPECT_EQ(readBack, record);
        std::vector<std::uint8_t> keysBack(keys.size());
        ASSERT_EQ(channel->ReadKeyMap(keysBack), CommandResult::Ok);
        EXPECT_EQ(keysBack, keys);
        stop();
    }
}

TEST_F(FirmwareStoreTest, AFreshFolderStartsFromFactoryContents)
{
    // A backend made with default arguments supplies the contents to compare against.
    const auto factory = SimulatedBackend::create("all");
    start("kb-b");
    for (const char* product : {"kb-a", "kb-b", "ms", "pad", "hs"}) {
        const FirmwareImage fresh = backend->firmware(product)->image();
        const FirmwareImage expected = factory->firmware(product)->image();
        EXPECT_EQ(fresh.areas, expected.areas) << product;
    }
    stop();
    // Nothing changed, so nothing was written.
    EXPECT_TRUE(std::filesystem::is_empty(m_folder));
}

TEST_F(FirmwareStoreTest, MemoryIsSavedAtTheEndOfAConfigurationThatChangedIt)
{
    start("kb-b");
    const std::vector<std::uint8_t> record = ramp(48, 1);
    // Leaving the configuration open shows that a write alone does not save.
    ASSERT_EQ(writeSettings(record, 0, false), CommandResult::Ok);
    EXPECT_FALSE(std::filesystem::exists(file("kb-b.mem"))) << "saved before the device applied it";
    ASSERT_EQ(channel->EndConfig(), CommandResult::Ok);
    ASSERT_TRUE(std::filesystem::exists(file("kb-b.mem")));
    const ino_t saved = inodeOf(file("kb-b.mem"));

    // The same bytes again, live frames and reads change no memory: no rewrite.
    ASSERT_EQ(writeSettings(record, 0), CommandResult::Ok);
    ASSERT_EQ(channel->EnterSoftwareLighting(), CommandResult::Ok);
    // Streamed frames go to the live frame area, which is never saved, so they cause no rewrite.
    ASSERT_EQ(channel->StreamLighting(ramp(378, 0)), CommandResult::Ok);
    ASSERT_EQ(channel->BeginConfig(), CommandResult::Ok);
    ASSERT_EQ(channel->EndConfig(), CommandResult::Ok);
    EXPECT_EQ(inodeOf(file("kb-b.mem")), saved);

    // A change that never saw its end-of-config is kept when the process ends.
    const std::vector<std::uint8_t> colours = ramp(64, 9);
    // The colours land at byte 512 of the KeyColours area, written outside any configuration, so
    // no EndConfig saves them; only the destruction in stop() does.
    ASSERT_EQ(channel->WriteKeyColours(colours, 1, 512), CommandResult::Ok);
    EXPECT_EQ(inodeOf(file("kb-b.mem")), saved);
    stop();
    start("kb-b");
    const std::vector<std::uint8_t> kept = backend->firmware("kb-b")->area(FirmwareArea::KeyColours);
    EXPECT_TRUE(std::equal(colours.begin(), colours.end(), kept.begin() + 512));
    // The live frame reloads as 512 zero bytes, even though frames were streamed before the
    // restart.
    EXPECT_TRUE(backend->firmware("kb-b")->area(FirmwareArea::LiveFrame) == std::vector<std::uint8_t>(512, 0))
        << "the live frame is not kept";
}

TEST_F(FirmwareStoreTest, AFileTheDeviceCannotTakeIsSetAsideAndFactoryContentsUsed)
{
    // A valid memory of the keyboard to spoil in several ways.
    start("kb-b");
    // EndConfig saves kb-b.mem here, and starting ms then tears that backend down, so the mouse
    // write gives a valid file that belongs to another device.
    ASSERT_EQ(writeSettings(ramp(48, 0x80), 0), CommandResult::Ok);
    start("ms");
    ASSERT_EQ(writeSettings(ramp(66, 0x80), 0), CommandResult::Ok);
    stop();
    const std::vector<std::uint8_t> valid = fileBytes(file("kb-b.mem"));
    const std::vector<std::uint8_t> mouse = fileBytes(file("ms.mem"));
    ASSERT_FALSE(valid.empty());

    std::vector<std::uint8_t> flipped = valid;
    flipped[100] ^= 0x01;
    std::vector<std::uint8_t> otherFirmware = valid;
    otherFirmware[12] = static_cast<std::uint8_t>(FirmwareId::KeyboardLegacy); // same sizes, another device
    const std::vector<std::uint8_t> truncated(valid.begin(), valid.end() - 1);
    const std::vector<std::uint8_t> text{'h', 'e', 'l', 'l', 'o'};
    struct Row {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    const Row rows[] = {
        {"a flipped bit", flipped},         {"a shorter file", truncated}, {"text", text},
        {"an empty file", {}},              {"the mouse's memory", mouse},
        {"another firmware's id", otherFirmware},
    };
    // One factory keyboard, built before the loop, gives the expected settings for every row.
    const auto factory = SimulatedBackend::create("kb-b");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row starts from a folder that holds only the spoiled file.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        writeFile(file("kb-b.mem"), row.bytes);

        start("kb-b");
        EXPECT_EQ(backend->firmware("kb-b")->area(FirmwareArea::Settings),
                  factory->firmware("kb-b")->area(FirmwareArea::Settings));
        // The spoiled file is moved, not deleted: exactly one ".bad-" file remains, named after
        // kb-b.mem, with its bytes unchanged.
        EXPECT_FALSE(std::filesystem::exists(file("kb-b.mem")));
        const auto aside = setAside();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(aside[0].filename().string().rfind("kb-b.mem.bad-", 0), 0u) << aside[0];
        EXPECT_EQ(fileBytes(aside[0]), row.bytes);
        stop();
    }
}

TEST_F(FirmwareStoreTest, AnUnwritableFolderLeavesTheDeviceWorkingInMemory)
{
    std::filesystem::create_directories(m_folder.parent_path());
    // Only the parent is created, and a plain file then takes the folder's name, so the store
    // cannot create its folder.
    writeFile(m_folder, std::vector<std::uint8_t>{1}); // a file where the folder should be
    start("kb-b");
    const std::vector<std::uint8_t> record = ramp(48, 5);
    ASSERT_EQ(writeSettings(record, 0), CommandResult::Ok);
    std::vector<std::uint8_t> readBack(record.size());
    ASSERT_EQ(channel->ReadSettings(readBack, 0), CommandResult::Ok);
    EXPECT_EQ(readBack, record);
    stop();
    // A plain remove, since m_folder is a file here; TearDown's remove_all then finds nothing to
    // do.
    std::filesystem::remove(m_folder);
}

} // namespace
} // namespace vantorix::sim
