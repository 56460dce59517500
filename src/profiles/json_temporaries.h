#pragma once

#include <chrono>
#include <filesystem>

#include <sys/types.h>

namespace vantorix {

// A save writes its text to ".<file name>.<process id>.<counter>.tmp" beside
// the target before it renames it over the target; this is the one place
// that knows the naming.
std::filesystem::path jsonTemporaryPath(const std::filesystem::path& target, pid_t process, unsigned counter);

// A temporary older than this is left over whatever its process: a save
// takes milliseconds, and process ids are reused.
inline constexpr std::chrono::hours kStaleTemporaryAge{1};

// Removes the temporaries of our naming in `folder` that no save will finish:
// those whose process is gone and those older than kStaleTemporaryAge.
// Anything else (other names, links, folders, a live save's file) is left
// alone. Returns how many were removed.
int removeStaleJsonTemporaries(const std::filesystem::path& folder);

} // namespace vantorix
