/*
 * Writes the debug line that matches how a worker's stop ended. Device workers have one pair of
 * lines and the main window's workers another.
 */
#include "worker_stop_log.h"

#include "platform/debug_line.h"

namespace vantorix {
namespace {

struct StopLines {
    const char* ended;
    const char* timedOut;
};

constexpr StopLines kDeviceLines{"线程退出：：对象处于激发状态\n", "线程退出：：对象处于非激发状态，超时\n"};
constexpr StopLines kManagerLines{"所有对象处于激发状态\n", "所有对象处于非激发状态，超时\n"};

void logStop(Worker::StopResult result, const StopLines& lines)
{
    // Any result other than ended or timed out writes nothing.
    if (result == Worker::StopResult::Ended)
        debugLine(lines.ended);
    else if (result == Worker::StopResult::TimedOut)
        debugLine(lines.timedOut);
}

} // namespace

void LogDeviceWorkerStop(Worker::StopResult result)
{
    logStop(result, kDeviceLines);
}

void LogManagerWorkerStop(Worker::StopResult result)
{
    logStop(result, kManagerLines);
}

} // namespace vantorix
