#pragma once

#include <filesystem>
#include <optional>

#include <json/value.h>

namespace vantorix {

// Reads a JSON file that the caller may write back (a profile, a list the
// program keeps); every such file holds an object. A file that is there but
// cannot be read, or whose document is not an object, is never written
// over: it is moved aside to "<name>.bad-<local time>" in its folder, the
// user is told once (file_problems.h), and a null document is returned, so
// the caller goes on from its defaults as for a missing file.
//
// Returns nothing when the unreadable file could not be moved aside either
// (read-only folder): the caller uses its defaults and must not write the
// file. A missing file reads as a null document, silently.
std::optional<Json::Value> readUserJsonFile(const std::filesystem::path& path);

// Moves `path` to a free "<name>.bad-<YYYYMMDD-HHMMSS>[-n]" beside it and
// returns the new path; empty when it could not be moved. An earlier
// set-aside copy is never replaced.
std::filesystem::path setAsideUnreadableFile(const std::filesystem::path& path);

} // namespace vantorix
