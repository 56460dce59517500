#pragma once

#include <filesystem>

namespace vantorix {

// Moves `path` to a free "<name>.bad-<YYYYMMDD-HHMMSS>[-n]" beside it, never
// replacing a file already there, so a file the program cannot use is kept
// for a look but never read again. The new path, or empty (errno set) when
// it could not be moved.
std::filesystem::path SetFileAside(const std::filesystem::path& path);

} // namespace vantorix
