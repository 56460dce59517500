/*
 * Holds the companion's command state (the registered client, whether it records and sends,
 * whether quit was asked, and the three-byte style colour) and changes it as numbered commands
 * arrive. Recording goes through the two `Recorder` callbacks, and `m_recording` turns true only
 * when the start callback succeeds.
 */
#include "capture_commands.h"

#include <algorithm>

namespace vantorix::audio_capture {
namespace {

std::uint8_t component(std::int64_t value)
{
    // Out-of-range values saturate: 300 gives 255, -5 gives 0.
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(value, 0, 255));
}

} // namespace

CaptureCommands::CaptureCommands(Recorder recorder) : m_recorder(std::move(recorder)) {}

int CaptureCommands::handle(int number, std::int64_t value, const std::string& caller)
{
    // The range is checked before the cast, so the switch only ever sees a number inside the
    // command range.
    if (number < 0 || number >= kCommandCount)
        return kRefused;
    switch (static_cast<Command>(number)) {
    case Command::Register:
        m_client = caller;
        return kDone;
    case Command::StartRecording:
        // Starting again while already recording keeps the current recording; an empty start
        // callback counts as failure.
        if (!m_recording)
            m_recording = m_recorder.start && m_recorder.start();
        return m_recording ? kDone : kRefused;
    case Command::StopRecording:
        // Stopping always answers kDone, and the stop callback runs only when something was
        // recording.
        if (m_recording && m_recorder.stop)
            m_recorder.stop();
        m_recording = false;
        return kDone;
    case Command::StartSending:
        m_sending = true;
        return kDone;
    case Command::StopSending:
        m_sending = false;
        return kDone;
    case Command::Quit:
        if (m_recording && m_recorder.stop)
            m_recorder.stop();
        m_recording = false;
        m_sending = false;
        m_quit = true;
        return kDone;
    case Command::SetRed:
    case Command::SetGreen:
    case Command::SetBlue:
        // Depends on SetRed, SetGreen and SetBlue being consecutive: SetGreen lands on index 1.
        m_colour[static_cast<std::size_t>(number - static_cast<int>(Command::SetRed))] = component(value);
        return kDone;
    }
    return kRefused;
}

int CaptureCommands::setStyleColour(const std::array<std::int32_t, kStyleColourSize>& block)
{
    // Only the first three entries of the block are used, one per colour component.
    for (std::size_t i = 0; i < m_colour.size(); ++i)
        m_colour[i] = component(block[i]);
    return kDone;
}

} // namespace vantorix::audio_capture
