#include "loop_heartbeat.h"

namespace vantorix::bench {

namespace {

std::int64_t nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

LoopHeartbeat::LoopHeartbeat(EventLoop& loop) : m_loop(loop)
{
    m_timer = m_loop.startTimer(kPeriod, TimerRepeat::Every, [this] { beat(); });
}

LoopHeartbeat::~LoopHeartbeat()
{
    // Cancelled on the loop's thread, so no beat is running once this returns.
    m_loop.send([this] { m_loop.cancelTimer(m_timer); });
}

void LoopHeartbeat::reset()
{
    m_resetPending.store(true);
}

void LoopHeartbeat::beat()
{
    const std::int64_t now = nowUs();
    ++m_beats;
    // A reset takes effect at a beat, so a gap never spans the reset.
    if (m_resetPending.exchange(false)) {
        m_longestGapUs.store(0);
        m_lastBeatUs.store(now);
        return;
    }
    const std::int64_t gap = now - m_lastBeatUs.exchange(now);
    if (gap > m_longestGapUs.load())
        m_longestGapUs.store(gap);
}

} // namespace vantorix::bench
