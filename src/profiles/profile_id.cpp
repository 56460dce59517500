/*
 * Builds profile identifiers from the local time to the millisecond. In MakeProfileId the time
 * steps forward until the text matches neither a stem in the folder nor an identifier this process
 * already issued. A static mutex serializes callers, so the check and the record in the issued set
 * happen together.
 */
#include "profile_id.h"

#include <cstdio>
#include <ctime>
#include <mutex>
#include <set>
#include <system_error>

namespace vantorix {
namespace {

using Milliseconds = std::chrono::milliseconds;
using TimePoint = std::chrono::time_point<std::chrono::system_clock, Milliseconds>;

// The base names (up to the first dot) of the folder's entries.
std::set<std::string> takenStems(const std::filesystem::path& folder)
{
    std::set<std::string> stems;
    if (folder.empty())
        return stems;
    std::error_code error;
    // An error opening or advancing the iterator ends the scan quietly, so an unreadable or
    // missing folder counts as holding nothing.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // find returns npos for a name without a dot, and substr then keeps the whole name.
        stems.insert(name.substr(0, name.find('.')));
    }
    return stems;
}

} // namespace

std::string formatProfileId(std::chrono::system_clock::time_point moment)
{
    const auto ms = std::chrono::time_point_cast<Milliseconds>(moment);
    const std::time_t seconds = std::chrono::system_clock::to_time_t(ms);
    // For moments before the epoch this remainder is negative, hence the +1000 below.
    const auto millisecond = (ms.time_since_epoch() % std::chrono::seconds(1)).count();
    std::tm local {};
    localtime_r(&seconds, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%d_%02d_%02d_%02d_%02d_%02d_%03d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(millisecond < 0 ? millisecond + 1000 : millisecond));
    return text;
}

std::string MakeProfileId(const std::filesystem::path& folder, std::chrono::system_clock::time_point now)
{
    // Identifiers handed out earlier whose files may not exist yet.
    static std::mutex mutex;
    // The set only grows, for the life of the process.
    static std::set<std::string> issued;
    const std::lock_guard lock(mutex);

    const auto taken = takenStems(folder);
    TimePoint candidate = std::chrono::time_point_cast<Milliseconds>(now);
    std::string id = formatProfileId(candidate);
    // Every step gives a new name and only finitely many are taken.
    while (taken.count(id) || issued.count(id)) {
        candidate += Milliseconds(1);
        id = formatProfileId(candidate);
    }
    issued.insert(id);
    return id;
}

std::string MakeProfileId(const std::filesystem::path& folder)
{
    return MakeProfileId(folder, std::chrono::system_clock::now());
}

} // namespace vantorix
