/*
 * Tests CaptureCommands, which handles numbered commands with a value and a caller name. It calls
 * a start callback, whose result says whether a sound server exists, and a stop callback, both
 * counted by the fixture. The table runs each row on a fresh fixture after sending its preceding
 * commands: 0 registers, 1 and 2 start and stop recording, 3 and 4 start and stop sending, 5 quits
 * and stops everything, and 6 to 8 set colour components. Other numbers are refused.
 */
#include "capture/capture_commands.h"

#include <gtest/gtest.h>

namespace vantorix::audio_capture {
namespace {

struct Fixture {
    int starts = 0;
    int stops = 0;
    bool serverPresent = true;
    // The first callback starts recording and returns whether the server is present; the second
    // stops it.
    CaptureCommands commands{{[this] {
                                  ++starts;
                                  return serverPresent;
                              },
                              [this] { ++stops; }}};
};

TEST(CaptureCommands, TableOfCommands)
{
    struct Row {
        const char* what;
        std::vector<int> before; // commands sent first
        int number;
        std::int64_t value;
        int result;
        bool recording, sending, quit;
    };
    const Row rows[] = {
        {"register", {}, 0, 0, kDone, false, false, false},
        {"record", {0}, 1, 0, kDone, true, false, false},
        {"record twice starts once", {0, 1}, 1, 0, kDone, true, false, false},
        {"stop recording", {0, 1}, 2, 0, kDone, false, false, false},
        {"send", {0}, 3, 0, kDone, false, true, false},
        {"stop sending", {0, 3}, 4, 0, kDone, false, false, false},
        {"quit stops everything", {0, 3, 1}, 5, 0, kDone, false, false, true},
        {"red", {}, 6, 200, kDone, false, false, false},
        {"unknown number", {}, 9, 0, kRefused, false, false, false},
        {"negative number", {}, -1, 0, kRefused, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Fixture f;
        for (int before : row.before)
            f.commands.handle(before, 0, ":1.7");
        EXPECT_EQ(f.commands.handle(row.number, row.value, ":1.7"), row.result);
        EXPECT_EQ(f.commands.recording(), row.recording);
        EXPECT_EQ(f.commands.sending(), row.sending);
        EXPECT_EQ(f.commands.quitRequested(), row.quit);
    }
}

TEST(CaptureCommands, StartSequenceDeliversToTheRegisteredCaller)
{
    Fixture f;
    for (Command c : kStartCommands)
        EXPECT_EQ(f.commands.handle(static_cast<int>(c), 0, ":1.42"), kDone);
    EXPECT_EQ(f.commands.client(), ":1.42");
    EXPECT_TRUE(f.commands.delivers());
    EXPECT_EQ(f.starts, 1);
    for (Command c : kStopCommands)
        EXPECT_EQ(f.commands.handle(static_cast<int>(c), 0, ":1.42"), kDone);
    EXPECT_FALSE(f.commands.delivers());
    // One stop serves both the stop commands and the quit.
    EXPECT_EQ(f.stops, 1); // stopped once, not again on quit
    EXPECT_TRUE(f.commands.quitRequested());
}

TEST(CaptureCommands, NoSoundServerRefusesRecording)
{
    Fixture f;
    f.serverPresent = false;
    // When start reports no server, recording is refused and never begins.
    EXPECT_EQ(f.commands.handle(static_cast<int>(Command::StartRecording), 0, ":1.1"), kRefused);
    EXPECT_FALSE(f.commands.recording());
    EXPECT_EQ(f.commands.handle(static_cast<int>(Command::StopRecording), 0, ":1.1"), kDone);
    // Stopping recording that never started calls no stop callback.
    EXPECT_EQ(f.stops, 0);
}

TEST(CaptureCommands, ColourComponentsAreBytes)
{
    Fixture f;
    // Values are clamped to a byte: 300 becomes 255 and -4 becomes 0.
    f.commands.handle(6, 300, "");
    f.commands.handle(7, -4, "");
    f.commands.handle(8, 9, "");
    EXPECT_EQ(f.commands.colour(), (std::array<std::uint8_t, 3>{255, 0, 9}));
    // Only the first three of the ten style values set the colour.
    f.commands.setStyleColour({1, 2, 3, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(f.commands.colour(), (std::array<std::uint8_t, 3>{1, 2, 3}));
}

} // namespace
} // namespace vantorix::audio_capture
