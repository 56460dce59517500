#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "lighting/audio_capture_protocol.h"

namespace vantorix::audio_capture {

// What the companion does with the commands it is sent, apart from the bus:
// who gets the level data, whether it records and sends, the style colour.
// The recorder is reached through two callbacks, so the table is tested
// without a sound server.
class CaptureCommands {
public:
    struct Recorder {
        std::function<bool()> start; // false: no sound server, nothing records
        std::function<void()> stop;
    };

    explicit CaptureCommands(Recorder recorder);

    // Runs command `number` for `caller` (a bus name); returns kDone or
    // kRefused. Unknown numbers are refused and change nothing.
    int handle(int number, std::int64_t value, const std::string& caller);
    // The style colour block the program sends (kStyleColourData).
    int setStyleColour(const std::array<std::int32_t, kStyleColourSize>& block);

    const std::string& client() const { return m_client; }
    bool recording() const { return m_recording; }
    bool sending() const { return m_sending; }
    bool quitRequested() const { return m_quit; }
    // Where level data goes now: the registered client while sending is on.
    bool delivers() const { return m_sending && !m_client.empty(); }
    std::array<std::uint8_t, 3> colour() const { return m_colour; }

private:
    Recorder m_recorder;
    std::string m_client;
    bool m_recording = false;
    bool m_sending = false;
    bool m_quit = false;
    std::array<std::uint8_t, 3> m_colour{};
};

} // namespace vantorix::audio_capture
