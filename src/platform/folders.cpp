#include "folders.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef VANTORIX_INSTALL_DATADIR
#define VANTORIX_INSTALL_DATADIR "/usr/local/share/vantorix"
#endif

namespace vantorix {
namespace {

constexpr std::size_t kMaxFileNameBytes = 200;

// The home folder from the password database: a shared folder such as /tmp
// must never stand in for it, where another user could build our tree first.
std::filesystem::path passwordHome()
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    while (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (!found || !found->pw_dir || found->pw_dir[0] != '/')
        return {};
    return found->pw_dir;
}

std::filesystem::path xdgFolder(const char* variable, const char* fallbackBelowHome)
{
    if (const char* value = std::getenv(variable); value && *value == '/')
        return value;
    const std::filesystem::path home = HomeFolder();
    return home.empty() ? std::filesystem::path() : home / fallbackBelowHome;
}

std::filesystem::path ownFolder(const char* variable, const char* fallbackBelowHome)
{
    const std::filesystem::path base = xdgFolder(variable, fallbackBelowHome);
    return base.empty() ? base : base / "Vantorix";
}

// Made private to the user when it is new; an existing folder keeps its
// mode (UserFoldersProblem tells when that is unsafe).
std::filesystem::path ensured(std::filesystem::path folder)
{
    if (folder.empty())
        return folder;
    std::error_code ignored;
    std::filesystem::create_directories(folder.parent_path(), ignored);
    ::mkdir(folder.c_str(), 0700);
    return folder;
}

std::string folderProblem(const std::filesystem::path& folder)
{
    struct stat info {};
    // A folder that could not be made is no one else's: the saves there
    // fail and are told, as on a read-only disk.
    if (::lstat(folder.c_str(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? std::string()
                                                   : "the folder " + folder.string() + " cannot be used ("
                                                         + std::strerror(errno) + ")";
    // A link of the user's own (a folder kept on another disk) is followed;
    // one that someone else made is not.
    if (S_ISLNK(info.st_mode) && (info.st_uid != ::geteuid() || ::stat(folder.c_str(), &info) != 0))
        return "the folder " + folder.string() + " is a link that another user made or that leads nowhere";
    if (!S_ISDIR(info.st_mode))
        return folder.string() + " is not a folder";
    if (info.st_uid != ::geteuid())
        return "the folder " + folder.string() + " belongs to another user";
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return "the folder " + folder.string() + " can be changed by other users (remove their write access: chmod go-w)";
    return {};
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

std::filesystem::path HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return home;
    return passwordHome();
}

std::string UserFoldersProblem()
{
    if (HomeFolder().empty())
        return "the home folder of this user is not known (no HOME and no entry in the password database)";
    // Looked at, not made: a command that keeps no file makes no folder.
    for (const std::filesystem::path& folder : {ownFolder("XDG_DATA_HOME", ".local/share"),
                                                ownFolder("XDG_CONFIG_HOME", ".config"),
                                                ownFolder("XDG_STATE_HOME", ".local/state")})
        if (std::string problem = folderProblem(folder); !problem.empty())
            return problem + "; refusing to use it";
    return {};
}

std::filesystem::path UserDataFolder()
{
    return ensured(ownFolder("XDG_DATA_HOME", ".local/share"));
}

std::filesystem::path UserStateFolder()
{
    return ensured(ownFolder("XDG_STATE_HOME", ".local/state"));
}

std::filesystem::path UserConfigFolder()
{
    return ensured(ownFolder("XDG_CONFIG_HOME", ".config"));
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
