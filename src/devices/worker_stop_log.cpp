#include "worker_stop_log.h"

#include "platform/debug_line.h"

namespace vantorix {

void LogDeviceWorkerStop(Worker::StopResult result)
{
    switch (result) {
    case Worker::StopResult::Ended:
        debugLine("线程退出：：对象处于激发状态\n");
        break;
    case Worker::StopResult::TimedOut:
        debugLine("线程退出：：对象处于非激发状态，超时\n");
        break;
    case Worker::StopResult::NotRunning:
        break;
    }
}

void LogManagerWorkerStop(Worker::StopResult result)
{
    switch (result) {
    case Worker::StopResult::Ended:
        debugLine("所有对象处于激发状态\n");
        break;
    case Worker::StopResult::TimedOut:
        debugLine("所有对象处于非激发状态，超时\n");
        break;
    case Worker::StopResult::NotRunning:
        break;
    }
}

} // namespace vantorix
