#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>

#include "online/last_check_file.h"
#include "online/update_query.h"
#include "online/update_row.h"
#include "platform/stop_event.h"

namespace vantorix {

// Asks the server about every row in order and hands each answer to
// `answered` (row index, result) as it comes; the last-check file gets
// `today` after each answer that is no fault. The whole check ends within the
// server's check bound: the rows left when it runs out are answered with a
// time-out unasked. Runs on the caller's thread: the window runs it on a
// worker, the command line directly. A set `stop` ends it at once, the
// request under way included; the rows not yet asked get no answer.
void RunUpdateCheck(std::span<const UpdateRow> rows, const UpdateServer& server, LastCheckFile& lastCheck,
                    const std::string& today, const StopEvent& stop,
                    const std::function<void(std::size_t, UpdateResult)>& answered);

} // namespace vantorix
