/*
 * Finds the build folder from the running test program's own path, and the checkout from that
 * build's CMake cache, each once on first use. It joins relative parts onto them and keeps each
 * result in one shared map, so a repeated request returns the same pointer.
 */
#include "test_locations.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>

namespace vantorix::testing {
namespace {

std::filesystem::path buildFolder()
{
    // Every test program lies in <build>/tests/.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
}

std::filesystem::path sourceFolder()
{
    std::ifstream cache(buildFolder() / "CMakeCache.txt");
    const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
    for (std::string line; std::getline(cache, line);)
        if (line.starts_with(key))
            return line.substr(key.size());
    throw std::runtime_error("the test program is not in a build folder: " + buildFolder().string());
}

// Paths handed out stay valid for the whole run: callers keep the pointers.
const char* remembered(const std::filesystem::path& root, const char* relative)
{
    static std::mutex mutex;
    static std::map<std::string, std::string> paths;
    const std::string key = root.string() + '\n' + relative;
    std::lock_guard lock(mutex);
    // Map nodes never move, so earlier c_str() pointers survive later inserts.
    auto [entry, added] = paths.try_emplace(key);
    if (added)
        entry->second = *relative ? (root / relative).string() : root.string();
    return entry->second.c_str();
}

} // namespace

const char* buildPath(const char* relative)
{
    static const std::filesystem::path root = buildFolder();
    return remembered(root, relative);
}

const char* sourcePath(const char* relative)
{
    static const std::filesystem::path root = sourceFolder();
    return remembered(root, relative);
}

} // namespace vantorix::testing
