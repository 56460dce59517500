#include "set_aside.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "debug_line.h"

namespace vantorix {
namespace {

// Enough for several set-asides within one second.
constexpr int kMaxSetAsideAttempts = 100;

std::string localTimeStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[32] = {};
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return stamp;
}

// Renames without replacing an existing file; false with errno set.
bool renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // The file system cannot refuse to replace; a link does refuse.
    if (::link(from.c_str(), to.c_str()) != 0)
        return false;
    return ::unlink(from.c_str()) == 0;
}

} // namespace

std::filesystem::path SetFileAside(const std::filesystem::path& path)
{
    const std::string base = path.filename().string() + ".bad-" + localTimeStamp();
    for (int attempt = 0; attempt < kMaxSetAsideAttempts; ++attempt) {
        const std::string name = attempt == 0 ? base : base + "-" + std::to_string(attempt);
        const auto aside = path.parent_path() / name;
        if (renameNoReplace(path, aside))
            return aside;
        if (errno != EEXIST)
            break;
    }
    debugLinef("cannot move %s aside (%d)", path.c_str(), errno);
    return {};
}

} // namespace vantorix
