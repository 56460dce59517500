/*
 * Runs PulseConfLib and HeadsetSound against a pulseaudio server started for each test in a
 * private runtime folder, with a null sink "test" and a null source "mic". SetUp skips the test
 * when pulseaudio is not installed and waits for the socket. It then retries ConfLibInit for up to
 * 10 s until it succeeds and builds the device list. The read and write helpers go through
 * PropertyControl, reading values back as text. The last test points the library at a socket that
 * does not exist to check what is reported with no server.
 */
#include "audio/pulse_conf_lib.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "audio/headset_sound.h"
#include "audio/sound_properties.h"

// Passed to posix_spawn, so the server inherits the XDG_RUNTIME_DIR and HOME just set.
extern char** environ;

namespace vantorix {
namespace {

namespace sp = sound_property;
using namespace std::chrono_literals;

constexpr const char* kPulseAudio = "/usr/bin/pulseaudio";

// A sound server of the test's own: a private runtime folder and home, a
// null sink "test" (the headset's playback) and a null source "mic" (its
// microphone). The test's process talks to it through XDG_RUNTIME_DIR.
class PrivatePulseServer {
public:
    PrivatePulseServer()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantorix-pulse-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place; on failure the folder stays empty and no server is
        // spawned, so ready() returns false.
        if (!::mkdtemp(pattern.data()))
            return;
        m_folder = pattern;
        ::setenv("XDG_RUNTIME_DIR", m_folder.c_str(), 1);
        ::setenv("HOME", m_folder.c_str(), 1);
        ::unsetenv("PULSE_SERVER");
        // -n skips the default startup script, so only the three listed modules load, and
        // exit-idle-time=-1 keeps an idle server running.
        std::vector<std::string> args = {kPulseAudio,
                                         "-n",
                                         "--daemonize=no",
                                         "--exit-idle-time=-1",
                                         "--log-target=file:" + (m_folder / "log").string(),
                                         "--load=module-native-protocol-unix",
                                         "--load=module-null-sink sink_name=test",
                                         "--load=module-null-source source_name=mic"};
        // argv points into the strings of args, so args must outlive the spawn call.
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        // On failure m_pid stays -1, so the destructor and ready() leave the process alone.
        if (::posix_spawn(&m_pid, kPulseAudio, nullptr, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
    }
    ~PrivatePulseServer()
    {
        // Terminates the server and reaps it before its folder is removed.
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // Waits (bounded) until the server takes connections.
    bool ready() const
    {
        // The native protocol socket appears under XDG_RUNTIME_DIR/pulse.
        const auto socket = m_folder / "pulse" / "native";
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            // A nonzero result from WNOHANG means the server already exited (or cannot be waited
            // on), so waiting longer is pointless.
            if (m_pid <= 0 || ::waitpid(m_pid, nullptr, WNOHANG) != 0)
                return false;
            if (std::filesystem::exists(socket))
                return true;
            std::this_thread::sleep_for(20ms); // polls for the socket; no event tells us
        }
        return false;
    }

private:
    std::filesystem::path m_folder;
    pid_t m_pid = -1;
};

class PulseConfLibTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::access(kPulseAudio, X_OK) != 0)
            GTEST_SKIP() << "pulseaudio is not installed: the sound server backend is not tested";
        m_server = std::make_unique<PrivatePulseServer>();
        ASSERT_TRUE(m_server->ready()) << "the private pulseaudio did not start";
        // The socket shows before the modules are loaded: connect until it answers.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        // Until init answers OK, or 10 s pass, it is retried every 50 ms.
        while (m_lib.ConfLibInit() != conf_result::kOk && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(50ms);
        m_lib.CreateDeviceList();
    }

    EndpointRecord endpoint(Flow flow)
    {
        EndpointRecord record;
        // Index 0 is the flow's only matched endpoint.
        EXPECT_EQ(m_lib.GetDeviceById(flow, 0, record), conf_result::kOk);
        return record;
    }

    std::string read(const EndpointRecord& record, std::string_view property)
    {
        PropertyBuffers buffers;
        EXPECT_EQ(m_lib.PropertyControl(record, property, buffers, Direction::Read), conf_result::kOk) << property;
        return buffers.text;
    }

    int write(const EndpointRecord& record, std::string_view property, std::variant<std::int32_t, float> value)
    {
        PropertyBuffers buffers;
        buffers.value = value;
        return m_lib.PropertyControl(record, property, buffers, Direction::Write);
    }

    std::unique_ptr<PrivatePulseServer> m_server;
    // The two names are those of the private server's null sink and source.
    PulseConfLib m_lib{EndpointMatch{0, 0, std::string("test"), std::string("mic")}};
};

TEST_F(PulseConfLibTest, ListsTheMatchedSinkAndSourceOnly)
{
    int sinks = 0;
    int sources = 0;
    EXPECT_EQ(m_lib.GetDeviceCount(Flow::Playback, sinks), conf_result::kOk);
    EXPECT_EQ(m_lib.GetDeviceCount(Flow::Recording, sources), conf_result::kOk);
    EXPECT_EQ(sinks, 1);
    // A null sink also has a monitor source, which is not counted.
    EXPECT_EQ(sources, 1); // not the sink's monitor
    EXPECT_EQ(endpoint(Flow::Playback).type(), endpoint_type::kSpeakers);
    EXPECT_EQ(endpoint(Flow::Recording).type(), endpoint_type::kMicrophone);
}

TEST_F(PulseConfLibTest, MicrophoneLevelAndMuteRoundTrip)
{
    const EndpointRecord mic = endpoint(Flow::Recording);
    const struct {
        float level;
        int mute;
    } rows[] = {{0.25f, 1}, {0.8f, 0}, {0.0f, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.level);
        EXPECT_EQ(write(mic, sp::kVolumeScalar, row.level), conf_result::kOk);
        EXPECT_EQ(write(mic, sp::kMute, row.mute), conf_result::kOk);
        // The scalar comes back as text and may round slightly, hence the 0.001 tolerance.
        EXPECT_NEAR(std::stod(read(mic, sp::kVolumeScalar)), row.level, 0.001);
        EXPECT_EQ(read(mic, sp::kMute), std::to_string(row.mute));
    }
}

TEST_F(PulseConfLibTest, MonitoringLoadsAndUnloadsALoopback)
{
    const EndpointRecord mic = endpoint(Flow::Recording);
    // The monitor reads as muted while no loopback is loaded.
    EXPECT_EQ(read(mic, sp::kMonitorMute), "1");
    EXPECT_EQ(write(mic, sp::kMonitorVolumeScalar, 0.3f), conf_result::kOk);
    // Unmuting the monitor loads a loopback module.
    EXPECT_EQ(write(mic, sp::kMonitorMute, 0), conf_result::kOk);
    EXPECT_TRUE(m_lib.loopbackModule().has_value());
    EXPECT_EQ(read(mic, sp::kMonitorMute), "0");
    EXPECT_NEAR(std::stod(read(mic, sp::kMonitorVolumeScalar)), 0.3, 0.001);

    // A second connection finds the loopback rather than loading another.
    PulseConfLib again{EndpointMatch{0, 0, std::string("test"), std::string("mic")}};
    ASSERT_EQ(again.ConfLibInit(), conf_result::kOk);
    again.CreateDeviceList();
    // Both connections report the same module.
    EXPECT_EQ(again.loopbackModule(), m_lib.loopbackModule());

    EXPECT_EQ(write(mic, sp::kMonitorMute, 1), conf_result::kOk);
    // Muting again unloads it.
    EXPECT_FALSE(m_lib.loopbackModule().has_value());
}

TEST_F(PulseConfLibTest, WhatTheServerLacksIsReportedUnsupported)
{
    const EndpointRecord sink = endpoint(Flow::Playback);
    const EndpointRecord mic = endpoint(Flow::Recording);
    const struct {
        const EndpointRecord* record;
        std::string_view property;
    } rows[] = {
        {&sink, sp::kEqualiserEnable}, {&sink, "EQ_Slider3"},           {&sink, sp::kSurround},
        {&mic, sp::kNoiseCancellation}, {&mic, sp::kMagicVoiceEnable},  {&mic, sp::kMagicVoiceSelection},
    };
    for (const auto& row : rows) {
        // Each of these properties is reported as missing on this server and its writes are
        // refused.
        EXPECT_EQ(m_lib.Support(*row.record, row.property), PropertySupport::NotOnThisServer) << row.property;
        EXPECT_EQ(write(*row.record, row.property, 1), conf_result::kUnsupported) << row.property;
    }
    EXPECT_EQ(m_lib.Support(mic, sp::kMute), PropertySupport::Available);
    // Read-only properties refuse writes.
    EXPECT_EQ(write(mic, sp::kVolume, 1), conf_result::kUnsupported);
}

TEST_F(PulseConfLibTest, TheSoundSettingsStartOnTheServerAndShowWhatItLacks)
{
    CZa6533Profiledata profile;
    HeadsetSound sound(profile, [] {});
    sound.setLibrary(std::make_shared<PulseConfLib>(EndpointMatch{0, 0, std::string("test"), std::string("mic")}));
    sound.StartSound();
    EXPECT_TRUE(sound.takeNotices().empty());
    const SoundView& view = sound.view();
    // Only microphone input and monitoring exist on a pulseaudio server; the four other features
    // are missing.
    EXPECT_EQ(view.supportOf(SoundFeature::MicInput), PropertySupport::Available);
    EXPECT_EQ(view.supportOf(SoundFeature::MicMonitor), PropertySupport::Available);
    for (SoundFeature lacking : {SoundFeature::Equaliser, SoundFeature::Surround, SoundFeature::NoiseCancellation,
                                 SoundFeature::VoiceEffect})
        EXPECT_EQ(view.supportOf(lacking), PropertySupport::NotOnThisServer);
    EXPECT_EQ(sound.SetMicInputLevel(42), 1);
    // Level 42 reaches the source as 0.42.
    EXPECT_NEAR(std::stod(read(endpoint(Flow::Recording), sp::kVolumeScalar)), 0.42, 0.001);
}

TEST(PulseConfLibNoServer, WithoutAServerInitFailsAndNothingIsAvailable)
{
    const std::string empty = (std::filesystem::temp_directory_path() / "vantorix-no-pulse").string();
    std::filesystem::create_directories(empty);
    ::setenv("XDG_RUNTIME_DIR", empty.c_str(), 1);
    ::setenv("PULSE_SERVER", ("unix:" + empty + "/none").c_str(), 1);
    PulseConfLib lib{EndpointMatch{0x320f, 0x5055, {}, {}}, 500ms};
    EXPECT_NE(lib.ConfLibInit(), conf_result::kOk);
    EndpointRecord record;
    // A record built by hand with the microphone type, since no device list could be made.
    record.words = {0, endpoint_type::kMicrophone, 0, 1};
    // With no connection, support is reported as NoServer rather than as missing on the server.
    EXPECT_EQ(lib.Support(record, sp::kMute), PropertySupport::NoServer);
    ::unsetenv("PULSE_SERVER");
    std::filesystem::remove_all(empty);
}

} // namespace
} // namespace vantorix
