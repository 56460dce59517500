#include "update_check.h"

namespace vantorix {

void RunUpdateCheck(std::span<const UpdateRow> rows, const UpdateServer& server, LastCheckFile& lastCheck,
                    const std::string& today, const StopEvent& stop,
                    const std::function<void(std::size_t, UpdateResult)>& answered)
{
    const std::function<bool()> stopRequested = [&stop] { return stop.isSet(); };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (stop.isSet())
            return;
        UpdateResult result = QueryUpdate(rows[i], UpdateKey(rows[i]), server, stopRequested);
        if (stop.isSet())
            return;
        answered(i, std::move(result));
        lastCheck.store(today);
    }
}

} // namespace vantorix
