/*
 * Tests for the folder helpers: which file names count as plain, where the user data folder is and
 * that it gets created, the home folder when HOME is not usable, and the report of user folders
 * that others may change. The tests set HOME and the XDG variables in the process environment; the
 * HOME test puts back the value it found.
 */
#include "platform/folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

using vantorix::IsPlainFileName;

TEST(FoldersTest, PlainFileNames)
{
    struct Case {
        const char* name;
        bool plain;
    };
    // Names are refused if they contain separators of either kind, ".." anywhere, a line break, or
    // are empty or only dots; non-ASCII letters are accepted.
    const Case cases[] = {
        {"2026_12_13_14_28_02_123", true},
        {"profile.Json", true},
        {"名字.mac", true},
        {"", false},
        {".", false},
        {"..", false},
        {"../etc/passwd", false},
        {"a/b", false},
        {"a\\b", false},
        {"a..b", false},
        {"line\nbreak", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPlainFileName(c.name), c.plain) << c.name;
    // A 300-character name is refused, so the length limit lies below 300.
    EXPECT_FALSE(IsPlainFileName(std::string(300, 'a')));
}

TEST(FoldersTest, UserDataFolderFollowsXdgAndIsCreated)
{
    const auto root = std::filesystem::temp_directory_path() / "vantorix-folders-test";
    // Removed first so that the test sees the folder being created by the call.
    std::filesystem::remove_all(root);
    ::setenv("XDG_DATA_HOME", root.c_str(), 1);
    const auto folder = vantorix::UserDataFolder();
    // The folder is $XDG_DATA_HOME/Vantorix, and the call creates it.
    EXPECT_EQ(folder, root / "Vantorix");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    std::filesystem::remove_all(root);
}

TEST(FoldersTest, WithoutHomeTheHomeFolderComesFromThePasswordDatabase)
{
    const char* saved = std::getenv("HOME");
    // HOME is copied into a string because setenv may free the text that getenv returned.
    const std::string home = saved ? saved : "";
    const struct passwd* user = ::getpwuid(::geteuid());
    ASSERT_NE(user, nullptr);
    // An unset, empty or relative HOME each falls back to the password database entry of the
    // effective user.
    for (const char* value : {static_cast<const char*>(nullptr), "", "relative/home"}) {
        if (value)
            ::setenv("HOME", value, 1);
        else
            ::unsetenv("HOME");
        EXPECT_EQ(vantorix::HomeFolder(), std::filesystem::path(user->pw_dir)) << (value ? value : "unset");
    }
    ::setenv("HOME", "/somewhere/else", 1);
    // An absolute HOME is taken as it is.
    EXPECT_EQ(vantorix::HomeFolder(), std::filesystem::path("/somewhere/else"));
    if (saved)
        ::setenv("HOME", home.c_str(), 1);
    else
        ::unsetenv("HOME");
}

TEST(FoldersTest, AFolderOthersMayChangeIsRefusedByName)
{
    // The process id in the name keeps concurrent runs apart.
    const auto root = std::filesystem::temp_directory_path() / ("vantorix-folders-mode-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
        ::setenv(variable, (root / variable).c_str(), 1);
    EXPECT_EQ(vantorix::UserFoldersProblem(), "") << "none there yet";
    EXPECT_FALSE(std::filesystem::exists(root)) << "looked at, not made";
    // This call creates the config folder, with access only for the user.
    const auto folder = vantorix::UserConfigFolder();
    EXPECT_EQ(vantorix::UserFoldersProblem(), "") << "made private to the user";
    // Group write access is enough to make the check report the folder.
    ASSERT_EQ(::chmod(folder.c_str(), 0770), 0);
    const std::string problem = vantorix::UserFoldersProblem();
    EXPECT_NE(problem.find(folder.string()), std::string::npos) << problem;
    EXPECT_NE(problem.find("can be changed by other users"), std::string::npos) << problem;
    std::filesystem::remove_all(root);
}
