#pragma once

#include <cstddef>
#include <vector>

namespace vantorix {

// Frames saved together are shared among at most this many writers.
constexpr std::size_t kFrameSaveThreads = 5;

// The frames one writer saves, first and last included.
struct IndexRange {
    std::size_t first = 0;
    std::size_t last = 0;
    friend bool operator==(const IndexRange&, const IndexRange&) = default;
};

// How `count` frames are shared among the writers: one frame each up to
// five frames; above that five ranges of count/5 frames (integer
// division), the last also taking what is left over.
std::vector<IndexRange> SaveRanges(std::size_t count);

} // namespace vantorix
