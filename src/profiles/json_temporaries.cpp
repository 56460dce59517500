/*
 * Names and cleans up the hidden temporary files that a JSON save writes beside its target.
 * jsonTemporaryPath builds the name from the target's file name, a process id and a counter, and
 * temporaryOwner parses that same pattern back to the process id. removeStaleJsonTemporaries scans
 * one folder and deletes the regular files that match the pattern when their owner no longer
 * exists or their age exceeds kStaleTemporaryAge. The two sides must change together, or cleanup
 * stops recognising new temporaries.
 */
#include "json_temporaries.h"

#include <cerrno>
#include <charconv>
#include <ctime>
#include <optional>
#include <string_view>
#include <system_error>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantorix {
namespace {

constexpr std::string_view kSuffix = ".tmp";

// Accepts only a whole run of decimal digits. An empty string, a sign, trailing text such as
// "12x", or a value past unsigned long's range gives nothing.
std::optional<unsigned long> number(std::string_view digits)
{
    unsigned long value = 0;
    if (digits.empty())
        return std::nullopt;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

// The process id of a name made by jsonTemporaryPath, or nothing.
std::optional<pid_t> temporaryOwner(std::string_view name)
{
    // Example: ".profile.json.1234.7.tmp" is trimmed to "profile.json.1234.7". The counter "7" is
    // checked and dropped, and "1234", after the last remaining dot, is the owner. Both splits
    // search from the right because the file name may itself contain dots.
    if (name.size() < 2 || name.front() != '.' || !name.ends_with(kSuffix))
        return std::nullopt;
    name.remove_prefix(1);
    name.remove_suffix(kSuffix.size());
    const auto counterDot = name.rfind('.');
    if (counterDot == std::string_view::npos || !number(name.substr(counterDot + 1)))
        return std::nullopt;
    name = name.substr(0, counterDot);
    const auto pidDot = name.rfind('.');
    if (pidDot == std::string_view::npos || pidDot == 0)
        return std::nullopt;
    const auto pid = number(name.substr(pidDot + 1));
    // Refusing 0 and ids above INT32_MAX keeps the cast from producing 0 or a negative pid_t. kill
    // would read such a value as a process group.
    if (!pid || *pid == 0 || *pid > static_cast<unsigned long>(INT32_MAX))
        return std::nullopt;
    return static_cast<pid_t>(*pid);
}

bool processGone(pid_t pid)
{
    if (pid == ::getpid())
        return false;
    // Signal 0 only checks whether the process exists. Only ESRCH counts as gone; EPERM means the
    // process exists, so its file is kept.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

} // namespace

std::filesystem::path jsonTemporaryPath(const std::filesystem::path& target, pid_t process, unsigned counter)
{
    const auto folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    return folder / ("." + target.filename().string() + "." + std::to_string(process) + "." + std::to_string(counter)
                     + std::string(kSuffix));
}

int removeStaleJsonTemporaries(const std::filesystem::path& folder)
{
    std::error_code error;
    // A missing or unreadable folder removes nothing and returns 0 instead of throwing.
    std::filesystem::directory_iterator entries(folder.empty() ? std::filesystem::path(".") : folder, error);
    if (error)
        return 0;
    const std::time_t now = std::time(nullptr);
    int removed = 0;
    for (const auto& entry : entries) {
        const auto owner = temporaryOwner(entry.path().filename().native());
        if (!owner)
            continue;
        struct stat info {};
        // lstat does not follow links, so a symbolic link with a matching name is skipped rather
        // than judged by its target.
        if (::lstat(entry.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        const bool old = now - info.st_mtime > std::chrono::seconds(kStaleTemporaryAge).count();
        if ((old || processGone(*owner)) && ::unlink(entry.path().c_str()) == 0)
            ++removed;
    }
    return removed;
}

} // namespace vantorix
