/*
 * Tests for reading the update settings from an INI file through SettingsStore, namely the server
 * address, the user's permission and the certificate check, and for storing the permission back.
 */
#include "online/update_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace vantorix {
namespace {

class UpdateSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantorix-update-settings-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    // Writes the text to settings.ini in the test folder and opens a store on that file.
    SettingsStore store(const std::string& text)
    {
        std::ofstream(m_folder / "settings.ini") << text;
        return SettingsStore(m_folder / "settings.ini");
    }
    std::filesystem::path m_folder;
};

TEST_F(UpdateSettingsTest, NothingIsAllowedAndCertificatesAreCheckedUntilTheUserSaysOtherwise)
{
    const struct {
        const char* file;
        const char* server;
        bool allowed;
        bool checkCertificate;
    } rows[] = {
        {"", "", false, true},
        {"[Update]\nServer=https://u/\n", "https://u/", false, true},
        {"[Update]\nAllowed=1\nCheckCertificate=0\n", "", true, false},
        {"[Update]\nAllowed=yes\nCheckCertificate=maybe\n", "", false, true}, // not flags: the safe side
        {"[Other]\nAllowed=1\n", "", false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        const UpdateSettings settings = ReadUpdateSettings(store(row.file));
        EXPECT_EQ(settings.server, row.server);
        EXPECT_EQ(settings.allowed, row.allowed);
        EXPECT_EQ(settings.checkCertificate, row.checkCertificate);
        // The HTTP settings built from these carry the certificate choice over unchanged.
        EXPECT_EQ(UpdateHttpSettings(settings).checkCertificate, row.checkCertificate);
    }
}

TEST_F(UpdateSettingsTest, PermissionIsStoredBesideTheServer)
{
    SettingsStore settings = store("[Update]\nServer=https://u/\n");
    // Storing returns true on success; the server line written earlier survives the write.
    ASSERT_TRUE(StoreUpdatePermission(settings, true));
    EXPECT_TRUE(ReadUpdateSettings(settings).allowed);
    EXPECT_EQ(ReadUpdateSettings(settings).server, "https://u/");
}

} // namespace
} // namespace vantorix
