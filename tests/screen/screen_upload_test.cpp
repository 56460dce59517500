/*
 * Tests sending screen frames to a simulated keyboard whose firmware reports an 80 x 40 screen
 * with room for 16 frames. The fixture builds the keyboard device against the simulated backend
 * and a manual clock, attaches it by cable, reads its tables and loads its frame lists; tests then
 * paint frames through KeyboardScreen and upload them. Results are checked in the simulated
 * firmware's screen and settings memory and in the commands it received. Each test checks that
 * frames land in slots in order, that the settings record carries the list counts, selector and
 * interval, and that uploads are refused through the receiver.
 */
#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "devicelink/command_report.h"
#include "devicelink/device_info.h"
#include "devicelink/keyboard_settings_record.h"
#include "devicelink/screen_slot.h"
#include "devices/device_observer.h"
#include "devices/quillon_keyboard_device.h"
#include "platform/manual_clock.h"
#include "simulator/simulated_backend.h"

using namespace std::chrono_literals;
using namespace vantorix;

namespace {

constexpr int kKbBSlot = 2; // the catalogue row of the keyboard with the screen
constexpr std::size_t kSlot = screen_slot::kBlockSize;
namespace kr = keyboard_record;

// The screen keyboard, simulated with an 80 x 40 screen, its object
// attached by cable with its tables read.
class ScreenUploadTest : public ::testing::Test {
protected:
    ScreenUploadTest()
    {
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root);
        sim::FirmwareModel& firmware = *sim->firmware("kb-b");
        firmware.setDeviceInfoByte(device_info::kScreenWidthAt, 80);
        firmware.setDeviceInfoByte(device_info::kScreenHeightAt, 40);
        firmware.setDeviceInfoByte(device_info::kScreenFramesAt, 16);
        // Zero pauses keep the upload from waiting on the manual clock, which only moves when a
        // test runs it.
        m_timings.endConfigPause = 0ms;
        m_timings.screenFirstPiecePause = 0ms;
        m_timings.wiredRead = 500ms;
        m_keyboard = MakeDevice<CQuillonKeyboardDevice>(
            DeviceServices{*sim, clock, m_timings, lightingClock, [] { return LocalTime{}; }});
        m_keyboard->setKindName("keyboard");
        m_keyboard->setKeyCount(170);
        m_keyboard->setLedCount(170);
        m_keyboard->setDataFolder(m_root / "data");
        m_keyboard->setDefaultDataFolder(m_root / "default");
        m_keyboard->setIdentity(DeviceIdentity::fromRow(*DeviceCatalogue::matchRow(kKbBSlot)));
        EXPECT_TRUE(m_keyboard->channel().Attach(*sim->commandPath("kb-b"), kSelectWired));
        EXPECT_TRUE(m_keyboard->ReadKeyTables());
        m_keyboard->screen().LoadFrames(m_keyboard->frameStore());
        // Commands sent while attaching and reading tables are dropped, so each test sees only its
        // own.
        sim->clearReceived();
    }
    ~ScreenUploadTest() override
    {
        // The device is destroyed before its data folders are removed.
        m_keyboard.reset();
        std::filesystem::remove_all(m_root);
    }

    KeyboardScreen& screen() { return m_keyboard->screen(); }
    std::vector<std::uint8_t> screenMemory() { return sim->firmware("kb-b")->area(sim::FirmwareArea::Screen); }
    std::vector<std::uint8_t> record()
    {
        const std::vector<std::uint8_t> all = sim->firmware("kb-b")->area(sim::FirmwareArea::Settings);
        return {all.begin(), all.begin() + static_cast<std::ptrdiff_t>(kr::kSize)};
    }
    std::vector<CommandCode> commandsSent()
    {
        std::vector<CommandCode> codes;
        for (const CommandReport& report : sim->receivedCommands("kb-b")) {
            const auto code = static_cast<CommandCode>(report[command_report::kCommandAt]);
            // Consecutive reports with the same command are folded into one, so a transfer of many
            // pieces shows as a single entry.
            if (codes.empty() || codes.back() != code)
                codes.push_back(code);
        }
        return codes;
    }
    // Frame `index` of the current list filled with a known picture: cell
    // (r, c) is red 8c, green 4r, blue 8(index + 1).
    void paintFrame(std::size_t index)
    {
        ASSERT_TRUE(screen().SelectFrame(index));
        ScreenFrame frame = screen().currentFrame();
        for (int r = 0; r < frame.height(); ++r)
            for (int c = 0; c < frame.width(); ++c)
                frame.setCell(r, c, {pictureColour(index, r, c), true});
        screen().SetCurrentFrame(frame);
    }
    static PixelColour pictureColour(std::size_t index, int r, int c)
    {
        // Taking the column modulo 32 keeps 8c within a byte for columns up to 79; the row fits as
        // is since 4 * 39 = 156.
        return {static_cast<uint8_t>(8 * (c % 32)), static_cast<uint8_t>(4 * r), static_cast<uint8_t>(8 * (index + 1))};
    }
    // The slot at `slot` in the keyboard holds that picture, high byte first.
    void expectPicture(const std::vector<std::uint8_t>& memory, std::size_t slot, std::size_t index)
    {
        for (int r = 0; r < 40; ++r)
            for (int c = 0; c < 80; ++c) {
                const std::size_t at = slot * kSlot + screen_slot::PixelOffset(80, static_cast<std::size_t>(r),
                                                                               static_cast<std::size_t>(c));
                // Packing pictureColour drops exactly the bits it multiplied in: red 8(c % 32) >>
                // 3 = c % 32, green 4r >> 2 = r, blue 8(index + 1) >> 3 = index + 1.
                const std::uint16_t pixel = static_cast<std::uint16_t>((c % 32) << 11 | r << 5 | (index + 1));
                ASSERT_EQ(memory[at], pixel >> 8) << "slot " << slot << " at " << r << "," << c;
                ASSERT_EQ(memory[at + 1], pixel & 0xFF) << "slot " << slot << " at " << r << "," << c;
            }
        // The rest of the slot is zero.
        const auto end = memory.begin() + static_cast<std::ptrdiff_t>((slot + 1) * kSlot);
        // 6400 is the 80 x 40 pixels at two bytes each.
        EXPECT_TRUE(std::all_of(memory.begin() + static_cast<std::ptrdiff_t>(slot * kSlot + 6400), end,
                                [](std::uint8_t b) { return b == 0; }));
    }

    ManualClock clock;
    TimerLightingClock lightingClock{clock};
    std::unique_ptr<sim::SimulatedBackend> sim = sim::SimulatedBackend::create("all");
    CommandTimings m_timings;
    std::filesystem::path m_root =
        std::filesystem::temp_directory_path() / ("vantorix-screen-upload-" + std::to_string(::getpid()));
    std::unique_ptr<CQuillonKeyboardDevice, DeviceDeleter> m_keyboard;
};

TEST_F(ScreenUploadTest, OneFrameGoesToTheFirstSlotThenTheRecord)
{
    ASSERT_TRUE(screen().AddFrame());
    // The added frame is index 1; selecting it makes it the current frame that UploadFrame sends,
    // and it still goes to slot 0.
    paintFrame(1);
    std::vector<std::pair<std::size_t, std::size_t>> progress;
    ASSERT_EQ(m_keyboard->UploadFrame([&](std::size_t sent, std::size_t total) { progress.emplace_back(sent, total); }),
              1);
    expectPicture(screenMemory(), 0, 1);
    // The pixels go in one configuration session and the settings record in a second.
    EXPECT_EQ(commandsSent(), (std::vector<CommandCode>{CommandCode::BeginConfig, CommandCode::WriteScreenData,
                                                        CommandCode::EndConfig, CommandCode::BeginConfig,
                                                        CommandCode::WriteSettings, CommandCode::EndConfig}));
    const std::vector<std::uint8_t> written = record();
    EXPECT_EQ(written[kr::kScreenSelectorAt], 0);
    EXPECT_EQ(written[kr::kFirstListFramesAt], 1);
    // Progress climbs to the whole slot.
    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(progress.front(), (std::pair<std::size_t, std::size_t>{0, kSlot}));
    EXPECT_EQ(progress.back(), (std::pair<std::size_t, std::size_t>{kSlot, kSlot}));
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

TEST_F(ScreenUploadTest, PartsKeepThePiecesOfOneTransfer)
{
    ASSERT_EQ(m_keyboard->UploadFrame(), 1);
    std::vector<std::uint32_t> offsets;
    for (const CommandReport& report : sim->receivedCommands("kb-b"))
        if (report[command_report::kCommandAt] == static_cast<std::uint8_t>(CommandCode::WriteScreenData))
            offsets.push_back(report[command_report::kOffsetLowAt] | report[command_report::kOffsetHighAt] << 8 |
                              report[command_report::kOffsetTopAt] << 16);
    // Each piece carries 56 bytes, so a slot takes its size divided by 56, rounded up, pieces, and
    // the offsets step by 56 from zero.
    ASSERT_EQ(offsets.size(), (kSlot + 55) / 56);
    for (std::size_t i = 0; i < offsets.size(); ++i)
        ASSERT_EQ(offsets[i], i * 56) << i;
}

TEST_F(ScreenUploadTest, AllFramesOfBothListsFromTheirFiles)
{
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(screen().AddFrame());
    for (std::size_t i = 0; i < 3; ++i)
        paintFrame(i);
    ASSERT_TRUE(screen().SaveAllFrames(m_keyboard->frameStore()));
    ASSERT_TRUE(screen().ChangeScreenMode(1, m_keyboard->frameStore()));
    paintFrame(0);
    // The second list's one frame is painted and then has cell (0, 0) set to colour 3, which packs
    // to Rgb565(0, 0, 32), so it can be told apart from the repaint below.
    screen().SetCurrentFrame([&] {
        ScreenFrame f = screen().currentFrame();
        f.setCell(0, 0, {pictureColour(3, 0, 0), true});
        return f;
    }());
    ASSERT_TRUE(screen().SaveFrame(m_keyboard->frameStore()));
    // An unsaved change on the page is not sent: the files are.
    paintFrame(0);

    // Upload reads each list from its saved file, so the repaint above, which would put blue 8 at
    // cell (0, 0), is not what lands in the fourth slot.
    ASSERT_EQ(m_keyboard->UploadAllFrames(), 1);
    const std::vector<std::uint8_t> memory = screenMemory();
    for (std::size_t slot = 0; slot < 3; ++slot)
        expectPicture(memory, slot, slot);
    // List 2's frame in the fourth slot, as saved (cell 0,0 in colour 3).
    EXPECT_EQ(memory[3 * kSlot], screen_slot::Rgb565(0, 0, 32) >> 8);
    EXPECT_EQ(memory[3 * kSlot + 1], screen_slot::Rgb565(0, 0, 32) & 0xFF);
    // One screen preparation covers all four slots.
    EXPECT_EQ(sim->firmware("kb-b")->counters().screenPrepares, 1);
    const std::vector<std::uint8_t> written = record();
    EXPECT_EQ(written[kr::kScreenSelectorAt], 2); // mode 1 + 1
    EXPECT_EQ(written[kr::kFirstListFramesAt], 3);
    EXPECT_EQ(written[kr::kSecondListFramesAt], 1);
    EXPECT_EQ(commandsSent().front(), CommandCode::BeginConfig); // the record goes first
}

TEST_F(ScreenUploadTest, RefusedThroughTheReceiver)
{
    m_keyboard->channel().SelectInterface(kSelectReceiver);
    // Both uploads return -1 and send nothing at all when the receiver is the selected interface.
    EXPECT_EQ(m_keyboard->UploadFrame(), -1);
    EXPECT_EQ(m_keyboard->UploadAllFrames(), -1);
    EXPECT_TRUE(sim->receivedCommands("kb-b").empty());
}

TEST_F(ScreenUploadTest, IntervalGoesOutWithTheRecord)
{
    m_keyboard->SetFrameInterval(250);
    ASSERT_EQ(m_keyboard->WriteDeviceSettings(0, 0, 1, 0, 0), 1);
    const std::vector<std::uint8_t> written = record();
    // The interval is written low byte first over two bytes.
    EXPECT_EQ(written[kr::kFrameIntervalAt], 250);
    EXPECT_EQ(written[kr::kFrameIntervalAt + 1], 0);
}

// The keyboard, once ready, knows how much room the lists leave and asks the
// window for its drawing window (message 3332).
TEST_F(ScreenUploadTest, ReadyKeyboardAsksForItsDrawingWindow)
{
    struct Messages : DeviceObserver {
        std::vector<DeviceMessage> seen;
        void deviceMessage(CQuillonUSBDevice&, DeviceMessage message, int) override { seen.push_back(message); }
    } observer;
    m_keyboard->setObserver(&observer);
    std::filesystem::create_directories(m_root / "data");
    // A second-list file with two frames, which count against the 16 slots the firmware reports.
    std::ofstream(m_root / "data" / "ScreenFrame2.json") << R"({"Frame": [{"FrameName": "a"}, {"FrameName": "b"}]})";
    m_keyboard->OnDeviceReady();
    // Readiness work is queued on the manual clock and only happens once pending tasks are run.
    clock.runPending();
    EXPECT_NE(std::find(observer.seen.begin(), observer.seen.end(), DeviceMessage::ScreenWindowWanted),
              observer.seen.end());
    EXPECT_EQ(screen().remainingCapacity(), 16 - 2);
    // The observer lives on this test's stack while the keyboard outlives it in the fixture, so it
    // is detached before the test ends.
    m_keyboard->setObserver(nullptr);
}

} // namespace
