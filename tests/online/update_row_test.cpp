/*
 * Tests for the per-row functions of the update check: reading installed version text as a number,
 * building the query body and address, reading a server answer into a result, mapping a status to
 * its text key, and the default rows that the program lists.
 */
#include "online/update_row.h"

#include <gtest/gtest.h>

#include "online/update_query.h"
#include "online/update_status.h"

namespace vantorix {
namespace {

UpdateRow catalogueRow(std::string_view family)
{
    // Looks the row up by its displayName; if none is found, ADD_FAILURE records a failure without
    // stopping the test and a default row is returned.
    for (const UpdateRow& row : CatalogueUpdateRows())
        if (row.displayName == family)
            return row;
    ADD_FAILURE() << "no row " << family;
    return {};
}

TEST(UpdateRowTest, InstalledVersionTextIsReadWithoutItsDots)
{
    const struct {
        const char* text;
        int number;
    } rows[] = {
        {"2.1.0.7", 2107}, {"1.0.0.3", 1003}, {"1.0.0.0", 1000}, {"12", 12}, {"", 0}, {"1.0-beta", 0}, {"V1.0", 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(InstalledVersionNumber(row.text), row.number) << row.text;
}

// How a row's version is shown and sent, and what an offered version means.
TEST(UpdateRowTest, VersionFormatsAndOfferedVersions)
{
    UpdateRow application = catalogueRow("AP");
    application.currentVersion = InstalledVersionNumber("2.1.0.7");
    application.versionText = "V2.1.0.7";
    UpdateRow keyboard = catalogueRow("KB");
    keyboard.currentVersion = 0x0105;

    const struct {
        const UpdateRow* row;
        const char* answer;
        const char* body;
        const char* inUse;
        const char* shownOffered;
        const char* statusKey;
    } rows[] = {
        {&application, R"({"name":"AP","version":"2108","version_name":"2.1.0.8"})",
         "app_key=ORBEX_0_ALL_R40_BX6_BX5_1&version=2107", "V2.1.0.7", "2.1.0.8", "NeedUpdateText"},
        {&application, R"({"name":"AP","version":"2107","version_name":"2.1.0.7"})",
         "app_key=ORBEX_0_ALL_R40_BX6_BX5_1&version=2107", "V2.1.0.7", "2.1.0.7", "UpdateOkText"},
        {&keyboard, R"({"name":"KB","version":"0106","version_name":"1.06"})", "app_key=ORBEX_1_QT72K01A_KB_1&version=105",
         "V0105", "V0106", "NeedUpdateText"},
        {&keyboard, R"({"name":"KB","version":"0105","version_name":"1.05"})", "app_key=ORBEX_1_QT72K01A_KB_1&version=105",
         "V0105", "V0105", "UpdateOkText"},
        // Hexadecimal: "00ff" is above 0x0105's low byte but below the version.
        {&keyboard, R"({"name":"KB","version":"00ff"})", "app_key=ORBEX_1_QT72K01A_KB_1&version=105", "V0105", "V00ff",
         "UpdateOkText"},
        {&keyboard, R"({"name":"KB","version":"not a number"})", "app_key=ORBEX_1_QT72K01A_KB_1&version=105", "V0105",
         "Vnot a number", "UpdateOkText"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.answer);
        EXPECT_EQ(UpdateQueryBody(*row.row, UpdateKey(*row.row)), row.body);
        EXPECT_EQ(VersionInUseText(*row.row), row.inUse);
        const UpdateResult result = ReadUpdateAnswer(*row.row, row.answer);
        EXPECT_EQ(result.versionInUse, row.inUse);
        EXPECT_EQ(result.shownOfferedVersion, row.shownOffered);
        // The status lookup may come back empty, so it is asserted before being used.
        ASSERT_TRUE(UpdateRowStatus(result.status));
        EXPECT_EQ(UpdateRowStatus(result.status)->textKey, row.statusKey);
    }
}

TEST(UpdateRowTest, RowWithoutAVersionHasNoKeyAndTheProgramRowTakesTheBuildVersion)
{
    // A row with no version gets the key "NULL".
    EXPECT_EQ(UpdateKey(catalogueRow("MS")), "NULL");
    const std::vector<UpdateRow> rows = ApplicationUpdateRows();
    ASSERT_EQ(rows.size(), DeviceCatalogue::kProductRowCount);
    EXPECT_TRUE(rows.back().isApplication());
    EXPECT_EQ(rows.back().currentVersion, InstalledVersionNumber(BuildVersionText()));
    EXPECT_EQ(rows.back().versionText, "V" + std::string(BuildVersionText()));
    EXPECT_EQ(DefaultRowName(rows.back()), "AP");
    // Every row but the last is a device row that starts at version 0 and maps to a command row of
    // the catalogue.
    for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
        EXPECT_EQ(rows[i].currentVersion, 0) << i;
        ASSERT_NE(DeviceCatalogue::matchRow(UpdateRowMatchRow(i)), nullptr) << i;
        EXPECT_EQ(DeviceCatalogue::matchRow(UpdateRowMatchRow(i))->role, kRoleCommand) << i;
    }
    // The program row maps to no catalogue row.
    EXPECT_EQ(UpdateRowMatchRow(rows.size() - 1), -1);
}

TEST(UpdateRowTest, QueryGoesToTheServersUpdatePath)
{
    EXPECT_EQ(UpdateQueryUrl("https://h/"), "https://h/api/updates");
    // The path is added after the base address, with a slash put in where the base has none.
    EXPECT_EQ(UpdateQueryUrl("https://h/v2"), "https://h/v2/api/updates");
    EXPECT_EQ(UpdateQueryUrl(""), ""); // no server, no address to look up
}

TEST(UpdateRowTest, AnswerThatIsNotAnObjectHasNoName)
{
    const UpdateRow keyboard = catalogueRow("KB");
    // Empty text, HTML, an array, a string and a cut-off object all give no name.
    for (const char* answer : {"", "<html>", "[1,2]", "\"text\"", "{\"name\":"})
        EXPECT_EQ(ReadUpdateAnswer(keyboard, answer).name, "") << answer;
}

TEST(UpdateRowTest, DownloadFileIsMadeOnlyOfAPlainName)
{
    const UpdateRow keyboard = catalogueRow("KB");
    EXPECT_TRUE(ReadUpdateAnswer(keyboard, R"({"name":"KB_0106"})").downloadFile.ends_with("/UpdateData/KB_0106"));
    // A name holding a path separator or a ".." part yields no download file.
    EXPECT_EQ(ReadUpdateAnswer(keyboard, R"({"name":"../../.bashrc"})").downloadFile, "");
    EXPECT_EQ(ReadUpdateAnswer(keyboard, R"({"name":"a/b"})").downloadFile, "");
}

} // namespace
} // namespace vantorix
