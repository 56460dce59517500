/*
 * Checks SettingsStore, which reads and writes keyed values under bracketed sections of one
 * INI-style file. Each test gets a fresh temporary folder: SetUp makes it with mkdtemp, and
 * TearDown removes it with everything a test left behind. Tests write or read settings.ini inside
 * it through the store. text() reads the raw file back so edits can be compared byte for byte.
 */
#include "platform/settings_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vantorix {
namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp rewrites the trailing six X characters in place, so the pattern has to sit in a
        // writable buffer; std::string::data() gives a non-const pointer to it.
        std::string pattern = (std::filesystem::temp_directory_path() / "vantorix-settings-XXXXXX").string();
        // A fatal failure here skips the test body, so no test runs against an empty folder path.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override
    {
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    std::string text() const
    {
        std::ifstream in(m_folder / "settings.ini");
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    std::filesystem::path m_folder;
};

TEST_F(SettingsStoreTest, ValuesKeepTheirSectionsAndTheRestOfTheFile)
{
    // The existing layout must survive the writes below unchanged: a comment line, spaces around
    // '=', and a blank line between sections.
    std::ofstream(m_folder / "settings.ini") << "; kept\n[General]\nLANGUAGE = 2\n\n[Update]\nServer=https://a/\n";
    SettingsStore store(m_folder / "settings.ini");
    EXPECT_EQ(store.value("General", "LANGUAGE"), "2");
    EXPECT_EQ(store.value("Update", "Server"), "https://a/");
    // A key is looked up only in its own section: LANGUAGE exists under General, not under Update.
    EXPECT_EQ(store.value("Update", "LANGUAGE"), std::nullopt);

    ASSERT_TRUE(store.setValue("Update", "Server", "https://b/"));
    ASSERT_TRUE(store.setFlag("General", "Allowed", true));
    ASSERT_TRUE(store.setFlag("Other", "On", false));
    // Traced: Allowed is added after General's last key, before the blank line. Server is replaced
    // in place. The unknown section Other is appended at the end with its key. Flags are written
    // as 1 and 0.
    EXPECT_EQ(text(), "; kept\n[General]\nLANGUAGE = 2\nAllowed=1\n\n[Update]\nServer=https://b/\n[Other]\nOn=0\n");
    EXPECT_EQ(store.flag("General", "Allowed"), true);
    EXPECT_EQ(store.flag("Other", "On"), false);
    EXPECT_EQ(store.flag("General", "LANGUAGE"), std::nullopt); // "2" is no flag
}

TEST_F(SettingsStoreTest, MissingFileReadsEmptyAndIsMadeOnFirstWrite)
{
    // The sub folder does not exist yet, so the first write has to create the parent folder as
    // well as the file.
    SettingsStore store(m_folder / "sub" / "settings.ini");
    EXPECT_EQ(store.value("Update", "Server"), std::nullopt);
    ASSERT_TRUE(store.setValue("Update", "Server", "x"));
    EXPECT_EQ(store.value("Update", "Server"), "x");
}

TEST_F(SettingsStoreTest, ValueThatWouldSplitTheLineIsRefused)
{
    SettingsStore store(m_folder / "settings.ini");
    // A newline in the value would start a new section and key, and a '=' in the key would read
    // back as a different key. Both are refused before any file is created.
    EXPECT_FALSE(store.setValue("Update", "Server", "a\n[General]\nLANGUAGE=9"));
    EXPECT_FALSE(store.setValue("Update", "a=b", "1"));
    EXPECT_FALSE(std::filesystem::exists(m_folder / "settings.ini"));
}

TEST_F(SettingsStoreTest, FailedWriteKeepsTheOldFile)
{
    SettingsStore store(m_folder / "settings.ini");
    ASSERT_TRUE(store.setValue("Update", "Server", "old"));
    // The temporary's name is taken by a folder, so the new file cannot be made.
    std::filesystem::create_directory(m_folder / "settings.ini.new");
    // With the temporary's name blocked, the call reports false and the stored value stays "old".
    EXPECT_FALSE(store.setValue("Update", "Server", "new"));
    EXPECT_EQ(store.value("Update", "Server"), "old");
}

TEST_F(SettingsStoreTest, ASaveThatCannotReplaceTheFileIsReportedAsFailed)
{
    // A folder where the file belongs: the temporary is written, the rename
    // over the folder fails.
    std::filesystem::create_directory(m_folder / "settings.ini");
    SettingsStore store(m_folder / "settings.ini");
    EXPECT_FALSE(store.setValue("Language", "LANGUAGE", "521"));
    // A failed rename must not leave the temporary file behind.
    EXPECT_FALSE(std::filesystem::exists(m_folder / "settings.ini.new"));
}

} // namespace
} // namespace vantorix
