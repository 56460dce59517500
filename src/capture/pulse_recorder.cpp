/*
 * Records the default output's monitor through the blocking pa_simple API. start opens the stream
 * on the calling thread, then moves it into a worker thread that reads one frame, analyses it and
 * hands it to onFrame, until m_stop is set or a read fails. stop sets the flag and joins, and the
 * destructor calls it, so the thread, which captures this, never outlives the recorder.
 */
#include "pulse_recorder.h"

#include <memory>
#include <vector>

#include <pulse/error.h>
#include <pulse/simple.h>

namespace vantorix::audio_capture {
namespace {

// The sound server's name for the default output's monitor source.
constexpr char kDefaultMonitor[] = "@DEFAULT_MONITOR@";
constexpr char kClientName[] = "vantorix-audio-capture";
constexpr char kStreamName[] = "lighting levels";

// Frees the stream on every way out, including the worker returning after a failed read.
struct SimpleCloser {
    void operator()(pa_simple* stream) const { pa_simple_free(stream); }
};
using SimpleStream = std::unique_ptr<pa_simple, SimpleCloser>;

} // namespace

PulseRecorder::PulseRecorder(FrameHandler onFrame, FailureHandler onFailure)
    : m_onFrame(std::move(onFrame)), m_onFailure(std::move(onFailure))
{
}

PulseRecorder::~PulseRecorder()
{
    stop();
}

bool PulseRecorder::start()
{
    // A second start keeps the running stream instead of opening another.
    if (recording())
        return true;
    const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, kSampleRate, 1};
    // Small fragments, so a frame arrives as soon as it is recorded.
    pa_buffer_attr buffer{};
    // (uint32_t)-1 leaves the buffer's maximum length to the server.
    buffer.maxlength = static_cast<std::uint32_t>(-1);
    // One fragment is one frame in bytes, so each read returns as soon as one frame is ready.
    buffer.fragsize = kFrameSamples * sizeof(float);
    int error = 0;
    // A null server name means the default server; a null channel map means the default for one
    // channel.
    SimpleStream stream(pa_simple_new(nullptr, kClientName, PA_STREAM_RECORD, kDefaultMonitor, kStreamName, &format,
                                      nullptr, &buffer, &error));
    if (!stream) {
        m_lastError = pa_strerror(error);
        return false;
    }
    m_lastError.clear();
    // Cleared because an earlier stop left it set, which would end the new loop at once.
    m_stop.store(false);
    // The thread owns the stream, and the stream is freed when the lambda returns.
    m_thread = std::thread([this, owned = std::move(stream)]() mutable {
        std::vector<float> samples(kFrameSamples);
        // Checked only between reads, so a stop waits for the read in progress.
        while (!m_stop.load()) {
            int readError = 0;
            if (pa_simple_read(owned.get(), samples.data(), samples.size() * sizeof(float), &readError) < 0) {
                if (m_onFailure)
                    m_onFailure(pa_strerror(readError));
                // Ends the thread; the stream is closed as owned goes out of scope.
                return;
            }
            if (m_onFrame)
                m_onFrame(analyseFrame(samples));
        }
    });
    return true;
}

void PulseRecorder::stop()
{
    m_stop.store(true);
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace vantorix::audio_capture
