#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace vantorix {

// Which file a path names and how it was last changed: equal identities at
// two moments mean nobody replaced or rewrote the file in between (each of
// our saves renames a new file over the old one, an editor's in-place write
// moves its change times).
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;

    bool operator==(const FileIdentity&) const = default;
};

// Nothing when the path names no file we can look at.
std::optional<FileIdentity> fileIdentity(const std::filesystem::path& path);

} // namespace vantorix
