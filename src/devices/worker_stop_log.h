#pragma once

#include "platform/worker.h"

namespace vantorix {

// The debug line for how a device's worker ended ("线程退出：：...").
void LogDeviceWorkerStop(Worker::StopResult result);

// The debug line for how one of the main window's workers ended.
void LogManagerWorkerStop(Worker::StopResult result);

} // namespace vantorix
