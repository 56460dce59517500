#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "level_analyser.h"

namespace vantorix::audio_capture {

// Records what the computer plays (the default output's monitor) through
// the sound server's client library, one frame of kFrameSamples at a time,
// and hands each analysed frame to `onFrame` on its own thread.
class PulseRecorder {
public:
    using FrameHandler = std::function<void(const LevelFrame&)>;
    // Called once on the recording thread when the stream breaks (the
    // server went away); the recorder has stopped by then.
    using FailureHandler = std::function<void(const std::string&)>;

    PulseRecorder(FrameHandler onFrame, FailureHandler onFailure);
    ~PulseRecorder();
    PulseRecorder(const PulseRecorder&) = delete;
    PulseRecorder& operator=(const PulseRecorder&) = delete;

    // Connects to the sound server and starts recording; false (with the
    // reason in lastError()) when there is no server or no monitor. Does
    // nothing when already recording.
    bool start();
    // Stops and joins the thread; a read in progress ends within one frame
    // (about 23 ms).
    void stop();

    bool recording() const { return m_thread.joinable(); }
    const std::string& lastError() const { return m_lastError; }

private:
    FrameHandler m_onFrame;
    FailureHandler m_onFailure;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::string m_lastError;
};

} // namespace vantorix::audio_capture
