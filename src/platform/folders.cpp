#include "folders.h"

#include <cstdlib>
#include <system_error>
#include <unistd.h>

#ifndef VANTORIX_INSTALL_DATADIR
#define VANTORIX_INSTALL_DATADIR "/usr/local/share/vantorix"
#endif

namespace vantorix {
namespace {

constexpr std::size_t kMaxFileNameBytes = 200;

std::filesystem::path homeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    return std::filesystem::temp_directory_path();
}

std::filesystem::path xdgFolder(const char* variable, const char* fallbackBelowHome)
{
    if (const char* value = std::getenv(variable); value && *value == '/')
        return value;
    return homeFolder() / fallbackBelowHome;
}

std::filesystem::path ensured(std::filesystem::path folder)
{
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

// A build runs from its own tree, where the data sits beside the program; an
// installed program finds it under the data prefix.
std::filesystem::path besideOrInstalled(const char* name)
{
    const std::filesystem::path exe = ExecutableFolder();
    std::error_code error;
    // The build folder, then an installation under any prefix (bin/ beside
    // share/vantorix/), then the prefix the build was configured for.
    for (const std::filesystem::path& candidate : {exe / name, exe.parent_path() / "share" / "vantorix" / name})
        if (std::filesystem::is_directory(candidate, error))
            return candidate;
    return std::filesystem::path(VANTORIX_INSTALL_DATADIR) / name;
}

} // namespace

std::filesystem::path UserDataFolder()
{
    return ensured(xdgFolder("XDG_DATA_HOME", ".local/share") / "Vantorix");
}

std::filesystem::path UserStateFolder()
{
    return ensured(xdgFolder("XDG_STATE_HOME", ".local/state") / "Vantorix");
}

std::filesystem::path UserConfigFolder()
{
    return ensured(xdgFolder("XDG_CONFIG_HOME", ".config") / "Vantorix");
}

std::filesystem::path ExecutableFolder()
{
    std::error_code error;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::filesystem::current_path();
    return exe.parent_path();
}

std::filesystem::path DefaultDataFolder()
{
    return besideOrInstalled("DefaultData");
}

std::filesystem::path SkinFolder()
{
    return besideOrInstalled("skin");
}

bool IsPlainFileName(std::string_view name)
{
    if (name.empty() || name.size() > kMaxFileNameBytes || name == "." || name == "..")
        return false;
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F)
            return false;
    return name.find("..") == std::string_view::npos;
}

} // namespace vantorix
