#include "platform/folders.h"

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

using vantorix::IsPlainFileName;

TEST(FoldersTest, PlainFileNames)
{
    struct Case {
        const char* name;
        bool plain;
    };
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
    EXPECT_FALSE(IsPlainFileName(std::string(300, 'a')));
}

TEST(FoldersTest, UserDataFolderFollowsXdgAndIsCreated)
{
    const auto root = std::filesystem::temp_directory_path() / "vantorix-folders-test";
    std::filesystem::remove_all(root);
    ::setenv("XDG_DATA_HOME", root.c_str(), 1);
    const auto folder = vantorix::UserDataFolder();
    EXPECT_EQ(folder, root / "Vantorix");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    std::filesystem::remove_all(root);
}
