/*
 * Tests ProfileList over a data folder that holds a list file and one ".Json" file per profile.
 * Load creates "profile1" from the defaults when needed, and New, Copy, Delete, Rename, Import,
 * Export, Select and Reload change the list. Each test checks the names and current item in memory
 * as well as the list and profile files on disk. loadWith plants profiles id0, id1 and so on whose
 * Device carries the name as "Tag", so tests can tell whose settings a file holds.
 * FileProblemRecorder collects the reports the list makes.
 */
#include "profiles/profile_list.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "file_problem_recorder.h"
#include "profiles/json_file.h"
#include "profiles/profile_list_file.h"
#include "profiles/profile_names.h"
#include "test_folder.h"

namespace vantorix {
namespace {

using testing::FileProblemRecorder;
using testing::json;
using testing::readBytes;
using testing::TestFolder;
using testing::writeBytes;
using Names = std::vector<std::string>;

class ProfileListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_data);
        ASSERT_TRUE(writejsonFile(m_defaults, json(R"({"Device":[{"LightInfo":{"Red":9}}]})")));
    }
    // The commit hook is reset here too, so a test that fails before resetting it does not affect
    // later tests.
    void TearDown() override { setJsonCommitHookForTesting(nullptr); }

    Json::Value list() const { return readjsonFile(m_data / kProfileListFileName); }
    std::string listBytes() const { return readBytes(m_data / kProfileListFileName); }
    // The path comes from the list itself, so the test follows the list's own mapping from index
    // to file.
    Json::Value profile(int index) const { return readjsonFile(m_list.ProfileFilePath(index)); }
    std::set<std::string> files() const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_data))
            names.insert(entry.path().filename().string());
        return names;
    }
    // A loaded list with these names, each profile holding its name as "Tag".
    void loadWith(const Names& names, int select = 0)
    {
        Json::Value document(Json::objectValue);
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string id = "id" + std::to_string(i);
            document["profilelist"].append(profileListEntry(names[i], id));
            Json::Value profile(Json::objectValue);
            profile["profilename"] = names[i];
            profile["profileUUID"] = id;
            profile["Device"][0]["Tag"] = names[i];
            ASSERT_TRUE(writejsonFile(m_data / (id + ".Json"), profile));
        }
        document["profileselect"] = select;
        ASSERT_TRUE(writejsonFile(m_data / kProfileListFileName, document));
        ASSERT_TRUE(m_list.Load());
    }

    TestFolder m_folder;
    FileProblemRecorder m_problems;
    const std::filesystem::path m_data = m_folder / "keyboard";
    const std::filesystem::path m_defaults = m_folder / "defaults.Json";
    // Members are built in the order they are declared, so both paths exist before the list is
    // given them.
    ProfileList m_list{m_data, m_defaults};
};

TEST_F(ProfileListTest, FirstUseCreatesProfileOneFromTheDefaultsAndSelectsIt)
{
    ASSERT_TRUE(m_list.Load());
    EXPECT_EQ(m_list.names(), Names{"profile1"});
    EXPECT_EQ(m_list.current(), 0);
    EXPECT_EQ(list()["profilelist"][0]["profileUUID"].asString(), m_list.selectedId());
    EXPECT_EQ(profile(0)["profilename"].asString(), "profile1");
    EXPECT_EQ(profile(0)["Device"][0]["LightInfo"]["Red"].asInt(), 9);

    // An unreadable list is set aside, told, and started again.
    writeBytes(m_data / kProfileListFileName, "{ broken");
    // The broken list counts as one problem, and a new list holding "profile1" replaces it.
    ASSERT_TRUE(m_list.Load());
    EXPECT_EQ(m_list.names(), Names{"profile1"});
    EXPECT_EQ(m_problems.take().size(), 1u);
}

TEST_F(ProfileListTest, ASelectionOutsideTheListIsBroughtIntoRange)
{
    // The list brings both 7 and -2 back to 0 on load and writes the corrected selection back.
    for (int stray : {7, -2}) {
        loadWith({"a", "b"}, stray);
        EXPECT_EQ(m_list.current(), 0) << stray;
        EXPECT_EQ(m_list.selectedId(), "id0");
        EXPECT_EQ(list()["profileselect"].asInt(), 0) << "the file follows";
    }
    EXPECT_EQ(m_list.Select(1), "id1");
    EXPECT_EQ(list()["profileselect"].asInt(), 1);
    // Index 2 lies past the two items, so nothing is selected.
    EXPECT_FALSE(m_list.Select(2));
}

TEST_F(ProfileListTest, NewAddsADefaultProfileUpToFiftyAndLeavesTheCurrentItem)
{
    // With "profile1" taken, the new item is named "profile2" and is appended at index 2.
    loadWith({"profile1", "Profile3"});
    const ProfileList::Added added = m_list.New();
    ASSERT_EQ(added.status, ProfileList::AddStatus::Added);
    EXPECT_EQ(added.index, 2);
    EXPECT_EQ(m_list.names().back(), "profile2");
    EXPECT_EQ(m_list.current(), 0);
    // New does not move the selection stored in the file.
    EXPECT_EQ(list()["profileselect"].asInt(), 0) << "what loads at the next start stays until picked";
    EXPECT_EQ(list()["profilelist"][2]["profileislink"].asInt(), 0);
    EXPECT_EQ(profile(2)["profilename"].asString(), "profile2");
    EXPECT_EQ(profile(2)["profileUUID"].asString(), list()["profilelist"][2]["profileUUID"].asString());
    EXPECT_EQ(profile(2)["Device"][0]["LightInfo"]["Red"].asInt(), 9);

    // The list is filled up to kMaxNewProfiles. The next New is refused as Full and leaves the
    // list file byte for byte as it was.
    while (m_list.names().size() < kMaxNewProfiles)
        ASSERT_EQ(m_list.New().status, ProfileList::AddStatus::Added);
    const std::string full = listBytes();
    EXPECT_EQ(m_list.New().status, ProfileList::AddStatus::Full);
    EXPECT_EQ(listBytes(), full);
    // Copy is not limited, so the list ends one past kMaxNewProfiles.
    EXPECT_EQ(m_list.Copy().status, ProfileList::AddStatus::Added) << "copy has no limit";
    EXPECT_EQ(m_list.names().size(), kMaxNewProfiles + 1u);
}

TEST_F(ProfileListTest, CopyTakesTheCurrentProfileUnderAFreeCopyName)
{
    // "A copy" is already taken, so copying "A" gives "A copy copy".
    loadWith({"A", "A copy"});
    const int before = list()["profileselect"].asInt();
    const ProfileList::Added added = m_list.Copy();
    ASSERT_EQ(added.status, ProfileList::AddStatus::Added);
    EXPECT_EQ(m_list.names()[2], "A copy copy");
    // The Tag "A" shows that the settings come from the current item, index 0, and not from the
    // item that gave its name.
    EXPECT_EQ(profile(2)["Device"][0]["Tag"].asString(), "A");
    EXPECT_EQ(profile(2)["profilename"].asString(), "A copy copy");
    EXPECT_NE(profile(2)["profileUUID"].asString(), "id0");
    EXPECT_EQ(list()["profileselect"].asInt(), before);

    // An unreadable source gives a copy that holds only its names.
    writeBytes(m_data / "id0.Json", "not json");
    ASSERT_EQ(m_list.Copy().status, ProfileList::AddStatus::Added);
    EXPECT_EQ(profile(3).getMemberNames(), (std::vector<std::string>{"profileUUID", "profilename"}));

    m_list.setCurrent(-1);
    // With no current item, Copy reports NoSelection.
    EXPECT_EQ(m_list.Copy().status, ProfileList::AddStatus::NoSelection);
}

TEST_F(ProfileListTest, DeleteKeepsTheLastProfileAndSelectsTheOneBefore)
{
    loadWith({"only"});
    // The only profile cannot be deleted, and its file stays.
    EXPECT_FALSE(m_list.Delete());
    EXPECT_TRUE(std::filesystem::exists(m_data / "id0.Json"));

    struct Row {
        int deleted;
        int next;
        Names left;
    };
    // Deleting index 0 selects the new first item. Deleting any other index selects the item
    // before it: deleting 2 gives 1.
    const Row rows[] = {{0, 0, {"b", "c"}}, {1, 0, {"a", "c"}}, {2, 1, {"a", "b"}}};
    for (const Row& row : rows) {
        loadWith({"a", "b", "c"});
        m_list.setCurrent(row.deleted);
        const std::optional<ProfileList::Deleted> deleted = m_list.Delete();
        ASSERT_TRUE(deleted) << row.deleted;
        EXPECT_EQ(deleted->next, row.next);
        EXPECT_EQ(m_list.names(), row.left);
        EXPECT_EQ(list()["profileselect"].asInt(), row.next);
        EXPECT_EQ(list()["profilelist"].size(), 2u);
        EXPECT_FALSE(std::filesystem::exists(m_data / ("id" + std::to_string(row.deleted) + ".Json")));
    }

    // A caller whose device still uses the profile removes the file itself.
    loadWith({"a", "b"});
    m_list.setCurrent(1);
    // With LeaveToCaller, the entry leaves the list but the file stays, and its path is returned
    // to the caller.
    const std::optional<ProfileList::Deleted> kept = m_list.Delete(ProfileList::DeletedFile::LeaveToCaller);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->file, m_data / "id1.Json");
    EXPECT_TRUE(std::filesystem::exists(kept->file));
    EXPECT_EQ(list()["profilelist"].size(), 1u);
}

TEST_F(ProfileListTest, RenameHasThreeOutcomesAndRefusesFileNameTrouble)
{
    struct Row {
        std::string name;
        ProfileList::RenameResult expected;
        std::string stored; // the current item's name afterwards
    };
    using R = ProfileList::RenameResult;
    // "  " is blank. "OTHER" clashes with "other" regardless of case. "GAME" differs from the
    // item's own name only in case and is accepted. "../evil" and a name one byte over
    // kMaxProfileNameBytes cannot be file names.
    const Row rows[] = {
        {"  ", R::Blank, "Game"},
        {"OTHER", R::Taken, "Game"},
        {"GAME", R::Renamed, "GAME"},
        {"Work 2", R::Renamed, "Work 2"},
        {"../evil", R::NotAFileName, "Game"},
        {std::string(kMaxProfileNameBytes + 1, 'n'), R::NotAFileName, "Game"},
    };
    for (const Row& row : rows) {
        loadWith({"Game", "other"});
        const std::string before = listBytes();
        EXPECT_EQ(m_list.Rename(row.name), row.expected) << row.name;
        EXPECT_EQ(m_list.names()[0], row.stored);
        EXPECT_EQ(list()["profilelist"][0]["profilename"].asString(), row.stored);
        EXPECT_EQ(profile(0)["profilename"].asString(), row.stored);
        // For every refused outcome, the list file must stay byte for byte the same.
        if (row.expected != R::Renamed) {
            EXPECT_EQ(listBytes(), before) << "a refused rename writes nothing";
        }
    }
}

TEST_F(ProfileListTest, ImportNamesAfterTheFileAndKeepsItsSettings)
{
    loadWith({"profile1"});
    // The new name comes from the file's stem "Game", not from the "profilename" inside it. Each
    // later import of the same file takes the next free name shown below.
    const std::filesystem::path game = m_folder / "Game.json";
    ASSERT_TRUE(writejsonFile(game, json(R"({"profilename":"Inside","profileUUID":"x","Device":[{"Tag":"g"}]})")));
    // A file with only the extension as its name is planted in the data folder. The imports are
    // expected to leave it removed.
    writeBytes(m_data / ".Json", "{}");
    for (const char* expected : {"Game", "Game(1)", "Game(1)(2)"}) {
        const ProfileList::Added added = m_list.Import(game);
        ASSERT_EQ(added.status, ProfileList::AddStatus::Added);
        EXPECT_EQ(m_list.names()[static_cast<std::size_t>(added.index)], expected);
        const Json::Value imported = profile(added.index);
        EXPECT_EQ(imported["profilename"].asString(), expected);
        // The imported profile gets the list's new identifier instead of its own "x".
        EXPECT_EQ(imported["profileUUID"].asString(), list()["profilelist"][added.index]["profileUUID"].asString());
        EXPECT_EQ(imported["Device"][0]["Tag"].asString(), "g");
    }
    EXPECT_FALSE(std::filesystem::exists(m_data / ".Json"));
    EXPECT_EQ(list()["profileselect"].asInt(), 0);

    // Files that are no profiles change nothing.
    const std::string before = listBytes();
    // null, an object lacking "profileUUID" or "profilename", an array, text that is not JSON and
    // a missing file are all NotAProfile, and none of them changes the list file.
    for (const char* text : {"null", R"({"profilename":"x"})", R"({"profileUUID":"x"})", "[1]", "garbage"}) {
        writeBytes(m_folder / "other.json", text);
        EXPECT_EQ(m_list.Import(m_folder / "other.json").status, ProfileList::AddStatus::NotAProfile) << text;
    }
    EXPECT_EQ(m_list.Import(m_folder / "missing.json").status, ProfileList::AddStatus::NotAProfile);
    EXPECT_EQ(listBytes(), before);
}

TEST_F(ProfileListTest, ExportWritesTheProfileFileByteForByte)
{
    loadWith({"a", "b"});
    m_list.setCurrent(1);
    const std::filesystem::path target = m_folder / "out.json";
    ASSERT_TRUE(m_list.Export(target));
    EXPECT_EQ(readBytes(target), readBytes(m_data / "id1.Json"));
    EXPECT_EQ(readjsonFile(target)["profileUUID"].asString(), "id1");

    // An unreadable profile never replaces what the user chose to write over.
    writeBytes(m_data / "id1.Json", "{ broken");
    writeBytes(target, "keep me");
    // When the profile cannot be read, Export fails and the target keeps its old bytes.
    EXPECT_FALSE(m_list.Export(target));
    EXPECT_EQ(readBytes(target), "keep me");
}

TEST_F(ProfileListTest, ReloadTakesAnotherProgramsChangesWithoutWriting)
{
    // The file selects item 1 while the list's current item is set to 2, so the profile in use and
    // the picked one differ.
    loadWith({"a", "b", "c"}, 1);
    m_list.setCurrent(2); // picked, not switched yet
    // Another program adds a profile before ours and moves the selection.
    Json::Value changed = list();
    changed["profilelist"][2] = profileListEntry("z", "id9");
    changed["profilelist"].append(profileListEntry("c", "id2"));
    changed["profileselect"] = 0;
    ASSERT_TRUE(writejsonFile(m_data / kProfileListFileName, changed));
    const std::string bytes = listBytes();
    ASSERT_TRUE(m_list.Reload());
    EXPECT_EQ(m_list.names(), (Names{"a", "b", "z", "c"}));
    // The current item follows id2 to its new index 3. id1, the profile in use, is still listed,
    // and Reload writes nothing.
    EXPECT_EQ(m_list.current(), 3) << "still on the picked profile";
    EXPECT_TRUE(m_list.Lists("id1"));
    EXPECT_EQ(listBytes(), bytes);

    // The picked profile and the one in use are gone: the first item.
    changed["profilelist"].removeIndex(3, nullptr);
    changed["profilelist"].removeIndex(1, nullptr);
    ASSERT_TRUE(writejsonFile(m_data / kProfileListFileName, changed));
    ASSERT_TRUE(m_list.Reload());
    EXPECT_EQ(m_list.current(), 0);
    EXPECT_FALSE(m_list.Lists("id1"));

    // An emptied list changes nothing.
    ASSERT_TRUE(writejsonFile(m_data / kProfileListFileName, json(R"({"profilelist":[]})")));
    // A reloaded list with no entries is refused, and the names from before are kept.
    EXPECT_FALSE(m_list.Reload());
    EXPECT_EQ(m_list.names(), (Names{"a", "z"}));
}

TEST_F(ProfileListTest, AFailedListWriteKeepsEveryFileAsItWas)
{
    loadWith({"a", "b"});
    m_list.setCurrent(1);
    const std::string before = listBytes();
    const std::set<std::string> filesBefore = files();
    // Every write whose target is the list file fails, while profile files still commit.
    setJsonCommitHookForTesting([](const std::filesystem::path&, const std::filesystem::path& target) {
        return target.filename() != kProfileListFileName;
    });
    // Each operation must report the failure: New and Copy give NotSaved, Delete gives nothing,
    // and Rename gives NotSaved.
    EXPECT_EQ(m_list.New().status, ProfileList::AddStatus::NotSaved);
    EXPECT_EQ(m_list.Copy().status, ProfileList::AddStatus::NotSaved);
    EXPECT_FALSE(m_list.Delete());
    EXPECT_EQ(m_list.Rename("c"), ProfileList::RenameResult::NotSaved);
    setJsonCommitHookForTesting(nullptr);

    EXPECT_EQ(listBytes(), before);
    // A profile file written for New or Copy must be gone again, and Delete must not have removed
    // any file.
    EXPECT_EQ(files(), filesBefore) << "no orphan profile file, no profile file lost";
    EXPECT_EQ(m_list.names(), (Names{"a", "b"}));
    // Drains the reports that the failed writes recorded.
    m_problems.take();
}

} // namespace
} // namespace vantorix
