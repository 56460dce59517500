/*
 * Splits frame indices among the writers as inclusive ranges; up to kFrameSaveThreads frames each
 * get a range of their own, and zero frames give no ranges.
 */
#include "save_ranges.h"

namespace vantorix {

std::vector<IndexRange> SaveRanges(std::size_t count)
{
    std::vector<IndexRange> ranges;
    if (count <= kFrameSaveThreads) {
        for (std::size_t i = 0; i < count; ++i)
            ranges.push_back({i, i});
        return ranges;
    }
    const std::size_t step = count / kFrameSaveThreads;
    for (std::size_t k = 0; k < kFrameSaveThreads; ++k) {
        const std::size_t first = k * step;
        // With 12 frames the step is 2, giving {0,1}, {2,3}, {4,5}, {6,7}, and then {8,11} for the
        // last writer.
        const std::size_t last = k + 1 == kFrameSaveThreads ? count - 1 : (k + 1) * step - 1;
        ranges.push_back({first, last});
    }
    return ranges;
}

} // namespace vantorix
