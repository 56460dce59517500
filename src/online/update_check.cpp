/*
 * Walks the rows in order, asking the server about each within one deadline for the whole check,
 * and reports each answer as it arrives.
 */
#include "update_check.h"

#include <algorithm>
#include <chrono>

namespace vantorix {

void RunUpdateCheck(std::span<const UpdateRow> rows, const UpdateServer& server, LastCheckFile& lastCheck,
                    const std::string& today, const StopEvent& stop,
                    const std::function<void(std::size_t, UpdateResult)>& answered)
{
    using std::chrono::milliseconds;
    const std::function<bool()> stopRequested = [&stop] { return stop.isSet(); };
    // The deadline is fixed once, so every row's request shares the same check bound.
    const auto deadline = std::chrono::steady_clock::now() + server.checkBound;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (stop.isSet())
            return;
        const milliseconds left =
            std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
        UpdateResult result;
        if (left <= milliseconds::zero()) {
            result.fault = UpdateFault::TimedOut;
        } else {
            // Each request's own timeouts are cut to the time left: with 15000 ms left, a total of
            // 120000 and a connect limit of 60000 both become 15000.
            UpdateServer bounded = server;
            bounded.http.totalTimeout = std::min(server.http.totalTimeout, left);
            bounded.http.connectTimeout = std::min(server.http.connectTimeout, left);
            result = QueryUpdate(rows[i], UpdateKey(rows[i]), bounded, stopRequested);
        }
        // A stop during the request drops its result, so a cancelled answer is never handed on.
        if (stop.isSet())
            return;
        const bool fault = result.fault != UpdateFault::None;
        answered(i, std::move(result));
        if (!fault)
            lastCheck.store(today);
    }
}

} // namespace vantorix
