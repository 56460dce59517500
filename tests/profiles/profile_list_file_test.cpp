/*
 * Tests SelectedProfileId, which reads the profile list in a folder and returns the identifier of
 * the selected profile. When no list exists, it writes "profile1" from the defaults file. A
 * selection outside the list falls back to the first entry. An entry whose identifier cannot name
 * a file gets a new profile, and the list is rewritten once with a report. The fixture works in a
 * temporary folder named after the process and writes defaults carrying the marker Red = 9.
 */
#include <gtest/gtest.h>

#include "platform/folders.h"
#include "profiles/file_identity.h"
#include "profiles/file_problems.h"
#include "profiles/json_file.h"
#include "profiles/profile_list_file.h"
#include "profiles/profile_paths.h"

using namespace vantorix;

namespace {

class ProfileListFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Removing the folder first drops anything left by an earlier run under the same process
        // id.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        Json::Value defaults(Json::objectValue);
        // The marker value 9 shows that a new profile was made from these defaults.
        defaults["Device"][0]["LightInfo"]["Red"] = 9;
        ASSERT_TRUE(writejsonFile(m_defaults, defaults));
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    void writeList(const Json::Value& list) { ASSERT_TRUE(writejsonFile(m_folder / kProfileListFileName, list)); }

    std::filesystem::path m_folder =
        std::filesystem::temp_directory_path() / ("vantorix-profile-list-" + std::to_string(::getpid()));
    std::filesystem::path m_defaults = m_folder / "keyboard-defaults.Json";
};

// Each id serves as both the name and the identifier of its entry. The selection is stored as
// given, even when it lies out of range.
Json::Value listOf(std::initializer_list<const char*> ids, int select)
{
    Json::Value list(Json::objectValue);
    for (const char* id : ids) {
        Json::Value entry(Json::objectValue);
        entry["profilename"] = id;
        entry["profileUUID"] = id;
        list["profilelist"].append(entry);
    }
    list["profileselect"] = select;
    return list;
}

} // namespace

TEST_F(ProfileListFileTest, FirstUseMakesProfileOneFromTheDefaults)
{
    // No list file exists yet, so this is the first use.
    const std::optional<std::string> id = SelectedProfileId(m_folder, m_defaults);
    ASSERT_TRUE(id);
    const Json::Value list = readjsonFile(m_folder / kProfileListFileName);
    EXPECT_EQ(list["profilelist"][0]["profilename"].asString(), "profile1");
    EXPECT_EQ(list["profilelist"][0]["profileUUID"].asString(), *id);
    EXPECT_EQ(list["profileselect"].asInt(), 0);
    const Json::Value profile = readjsonFile(profileFilePath(m_folder, *id));
    EXPECT_EQ(profile["profileUUID"].asString(), *id);
    EXPECT_EQ(profile["Device"][0]["LightInfo"]["Red"].asInt(), 9);
    // A second call must return the same identifier and must not make another profile.
    EXPECT_EQ(SelectedProfileId(m_folder, m_defaults), id) << "the next start finds the same profile";
}

TEST_F(ProfileListFileTest, TheSelectionNamesTheProfileAndStrayValuesFallBack)
{
    struct Row {
        Json::Value list;
        std::optional<std::string> expected;
    };
    // Both 7 and -1 lie outside the two entries, so the first entry, "a", is returned.
    const Row rows[] = {
        {listOf({"a", "b", "c"}, 2), "c"},
        {listOf({"a", "b"}, 7), "a"},  // beyond the list
        {listOf({"a", "b"}, -1), "a"},
    };
    for (const Row& row : rows) {
        writeList(row.list);
        EXPECT_EQ(SelectedProfileId(m_folder, m_defaults), row.expected) << row.list.toStyledString();
    }
}

TEST_F(ProfileListFileTest, AnEntryWithoutAUsableIdentifierGetsANewProfileOnceAndIsTold)
{
    std::vector<FileProblemReport> told;
    // The sink holds a reference to the local vector, so it is cleared at the end of the test.
    setFileProblemSink([&told](const FileProblemReport& report) { told.push_back(report); });
    // These are an empty identifier, one that climbs a folder, one with a separator, and one with
    // no "profileUUID" member at all.
    for (const char* id : {"", "../x", "a/b", "missing"}) {
        Json::Value list = listOf({"good", id}, 1);
        list["profilelist"][1]["profilename"] = "Work";
        if (std::string(id) == "missing")
            list["profilelist"][1].removeMember("profileUUID");
        writeList(list);
        told.clear();

        const std::optional<std::string> selected = SelectedProfileId(m_folder, m_defaults);
        ASSERT_TRUE(selected) << id;
        // The new identifier must be usable as a plain file name in the folder.
        EXPECT_TRUE(IsPlainFileName(*selected)) << id;
        const Json::Value repaired = readjsonFile(m_folder / kProfileListFileName);
        EXPECT_EQ(repaired["profilelist"][1]["profileUUID"].asString(), *selected) << id;
        EXPECT_EQ(repaired["profilelist"][0]["profileUUID"].asString(), "good") << id << ": a usable entry stays";
        const Json::Value profile = readjsonFile(profileFilePath(m_folder, *selected));
        EXPECT_EQ(profile["profilename"].asString(), "Work") << id;
        EXPECT_EQ(profile["Device"][0]["LightInfo"]["Red"].asInt(), 9) << id << ": made from the defaults";
        ASSERT_EQ(told.size(), 1u) << id;
        EXPECT_EQ(told[0].problem, FileProblem::Repaired);

        // The identity is taken before the second call. An unchanged identity together with no new
        // report shows that the repaired list is not written again.
        const auto identity = fileIdentity(m_folder / kProfileListFileName);
        EXPECT_EQ(SelectedProfileId(m_folder, m_defaults), selected) << id << ": the next start finds it";
        EXPECT_EQ(fileIdentity(m_folder / kProfileListFileName), identity) << id << ": repaired once";
        EXPECT_EQ(told.size(), 1u) << id;
    }
    setFileProblemSink({});
}
