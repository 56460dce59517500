/*
 * Tests the macro library against a temporary folder. The fixture writes the list file
 * macro.config, profile files and ProfileList.ini as JSON, builds a MacroLibrary over the folder,
 * and reads the files back to check what was written. Most checks compare raw bytes, so a refused
 * or unneeded change must leave a file untouched, not merely equal in content. Deleting a macro is
 * tested across every listed profile, against keys held in memory, and with a confirm callback
 * that can refuse. Name choice for new and imported macros is tested on its own through
 * NewMacroName and ImportMacroName.
 */
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "macros/macro_library.h"
#include "macros/macro_names.h"
#include "profiles/json_file.h"
#include "profiles/json_get.h"

using namespace vantorix;

namespace {

// Reads the whole file in binary mode, so comparisons see the exact bytes, line endings included.
std::string readBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every file of a folder with its bytes.
std::map<std::string, std::string> folderBytes(const std::filesystem::path& folder)
{
    // The map keeps entries sorted by file name, so two snapshots compare equal only when the same
    // files hold the same bytes. The iterator does not descend into subfolders.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files[entry.path().filename().string()] = readBytes(entry.path());
    return files;
}

// Each test starts from an empty folder: SetUp removes whatever a previous run left, and TearDown
// removes it again.
class MacroLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    void writeText(const std::filesystem::path& file, const std::string& text)
    {
        // The temporary stream is flushed and closed at the end of the statement, so the file is
        // complete before the next line reads it.
        std::ofstream(file, std::ios::binary) << text;
    }

    // A list of `names`, each macro's identifier "g<i>".
    void writeList(const std::vector<std::string>& names)
    {
        Json::Value info(Json::arrayValue);
        for (std::size_t i = 0; i < names.size(); ++i) {
            Json::Value row;
            row["MacroName"] = names[i];
            // The identifier follows the row's position, so macro 2 of a list gets g2, and tests
            // can write or look for its file g2.mac.
            row["Guid"] = "g" + std::to_string(i);
            info.append(row);
        }
        Json::Value document;
        document["MacroInfo"] = info;
        // An ASSERT inside a helper returns only from the helper; the calling test goes on with
        // the failure recorded.
        ASSERT_TRUE(writejsonFile(folder / "macro.config", document));
    }

    // A profile whose keys 0.. hold the given assignments (default 0x10 << 16 | i).
    void writeProfile(const std::string& id, const std::vector<int>& assignments)
    {
        Json::Value keys(Json::arrayValue);
        for (std::size_t i = 0; i < assignments.size(); ++i) {
            Json::Value key;
            key["Index"] = static_cast<int>(i);
            key["Assignment"] = assignments[i];
            key["DefaultIndex"] = static_cast<int>(i);
            // This matches defaultOf(i), so a key that loses its macro can be checked against its
            // own default: key 1 falls back to 0x100001.
            key["DefaultAssignment"] = 0x100000 | static_cast<int>(i);
            keys.append(key);
        }
        Json::Value device;
        device["KeyList"] = keys;
        Json::Value document;
        // The document holds one device whose KeyList has one key per entry of assignments;
        // assignmentsOf reads the same path back.
        document["Device"].append(device);
        ASSERT_TRUE(writejsonFile(folder / (id + ".Json"), document));
    }

    // Writes the profile list as JSON under the name ProfileList.ini. Each id becomes a
    // profileUUID, the same id that writeProfile uses as the file name.
    void writeProfileList(const std::vector<std::string>& ids, int selected)
    {
        Json::Value document;
        for (const std::string& id : ids) {
            Json::Value row;
            row["profilename"] = "name " + id;
            row["profileUUID"] = id;
            document["profilelist"].append(row);
        }
        document["profileselect"] = selected;
        ASSERT_TRUE(writejsonFile(folder / "ProfileList.ini", document));
    }

    std::vector<int> assignmentsOf(const std::string& id)
    {
        const Json::Value document = readjsonFile(folder / (id + ".Json"));
        // Takes the first device's KeyList; the result keeps key order, index 0 first.
        const Json::Value& keys = jsonMember(jsonElement(jsonMember(document, "Device"), 0), "KeyList");
        std::vector<int> result;
        for (Json::ArrayIndex i = 0; i < jsonSize(keys); ++i)
            result.push_back(jsonInt(jsonElement(keys, i), "Assignment"));
        return result;
    }

    // The process id keeps separate runs of this binary from sharing a folder. Tests within one
    // run reuse it, which works because SetUp clears it first.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vantorix-macro-library-" + std::to_string(::getpid()));
};

// Packs code 0x70 from bit 16 up and the macro index in bits 8 to 15, so macroKey(2) is 0x700200.
constexpr int macroKey(int index)
{
    return 0x70 << 16 | index << 8;
}
// Uses the same layout with code 0x71 and the count in the low byte, so repeatedMacroKey(2, 5) is
// 0x710205.
constexpr int repeatedMacroKey(int index, int count)
{
    return 0x71 << 16 | index << 8 | count;
}
constexpr int defaultOf(int key)
{
    return 0x100000 | key;
}

} // namespace

TEST(MacroNamesTest, NewAndImportedNamesTakeTheFirstFreeOne)
{
    struct Row {
        std::vector<std::string> names;
        std::string base; // empty: a new macro
        std::string expected;
    };
    // Names compare without regard to case, so MACRO_1 blocks macro_1, while macro_10 does not
    // block macro_1. A new macro takes the lowest free macro_<n>. An import keeps its base name if
    // that is free, and otherwise tries the bare numbers 2, then 3.
    const Row rows[] = {
        {{}, "", "macro_1"},
        {{"macro_1", "Macro_3"}, "", "macro_2"},
        {{"MACRO_1", "macro_2"}, "", "macro_3"},
        {{"macro_10"}, "", "macro_1"},
        {{}, "Combo", "Combo"},
        {{"combo"}, "Combo", "2"},
        {{"Combo", "2"}, "Combo", "3"},
        {{"Combo", "3"}, "Combo", "2"},
        // A file named like a number the chain would give is still taken.
        {{"2"}, "2", "3"},
    };
    for (const Row& row : rows) {
        // An empty base selects NewMacroName; any other base goes through ImportMacroName.
        const std::string name = row.base.empty() ? NewMacroName(row.names) : ImportMacroName(row.base, row.names);
        EXPECT_EQ(name, row.expected) << row.base << " among " << row.names.size();
    }
}

TEST_F(MacroLibraryTest, AddListsANewMacroWithoutWritingItsFile)
{
    writeList({"macro_1", "Macro_3"});
    MacroLibrary library(folder);
    // Add rewrites the list at once. The new row lands at the end as index 2 and takes macro_2,
    // the first number not in use.
    const MacroLibrary::Added added = library.Add();
    ASSERT_EQ(added.status, MacroLibrary::AddStatus::Added);
    EXPECT_EQ(added.index, 2);

    // A second library over the same folder proves the list reached disk rather than staying in
    // memory.
    MacroLibrary reread(folder);
    ASSERT_TRUE(reread.Load());
    EXPECT_EQ(reread.names(), (std::vector<std::string>{"macro_1", "Macro_3", "macro_2"}));
    EXPECT_FALSE(std::filesystem::exists(reread.macroFilePath(2))) << "no macro file until the first save";
    EXPECT_NE(reread.entries()[2].guid, "");
}

TEST_F(MacroLibraryTest, AddAndImportRefuseAtFiftyMacrosAndWriteNothing)
{
    std::vector<std::string> names;
    // Fills the list to exactly kMaxMacros, the limit that both calls check.
    for (int i = 1; i <= MacroLibrary::kMaxMacros; ++i)
        names.push_back("m" + std::to_string(i));
    writeList(names);
    writeText(folder / "Combo.mac", R"({"Events":[]})");
    // Snapshot of every file before the refusals. Equality afterwards shows that neither Add nor
    // Import touched the list or copied Combo.mac.
    const auto before = folderBytes(folder);
    MacroLibrary library(folder);
    EXPECT_EQ(library.Add().status, MacroLibrary::AddStatus::Full);
    EXPECT_EQ(library.Import(folder / "Combo.mac").status, MacroLibrary::AddStatus::Full);
    EXPECT_EQ(folderBytes(folder), before);
}

TEST_F(MacroLibraryTest, AnUnreadableListIsNeverWrittenOver)
{
    writeText(folder / "macro.config", "{ broken");
    MacroLibrary library(folder);
    // Neither call is preceded by Load, yet both report Unreadable instead of replacing the
    // damaged list with a fresh one.
    EXPECT_EQ(library.Add().status, MacroLibrary::AddStatus::Unreadable);
    EXPECT_EQ(library.Rename(0, "x"), MacroLibrary::RenameResult::Unreadable);
    EXPECT_EQ(readBytes(folder / "macro.config"), "{ broken");
}

TEST_F(MacroLibraryTest, ImportTwiceAndThriceNumbersTheNamesAndKeepsTheFilesOwnInside)
{
    const std::filesystem::path source = folder / "source";
    std::filesystem::create_directories(source);
    writeText(source / "Combo.mac", R"({"MacroName":"inside","Guid":"old","Version":64,"Events":[
        {"Action":"down","Button":4,"Type":10,"Delay":"10"}]})");
    MacroLibrary library(folder);
    // Imports the same file three times: the first import keeps the base name, and the later ones
    // find it taken and take the numbers 2 and 3.
    for (const char* expected : {"Combo", "2", "3"}) {
        const MacroLibrary::Added added = library.Import(source / "Combo.mac");
        ASSERT_EQ(added.status, MacroLibrary::AddStatus::Added);
        EXPECT_EQ(library.names()[static_cast<std::size_t>(added.index)], expected);
        // The library's copy keeps the MacroName and Guid written inside the source file, even
        // though the list shows a different name.
        const Json::Value copy = readjsonFile(library.macroFilePath(added.index));
        EXPECT_EQ(jsonText(copy, "MacroName"), "inside");
        EXPECT_EQ(jsonText(copy, "Guid"), "old");
        EXPECT_EQ(library.LoadEvents(added.index).size(), 1u);
    }
    writeText(source / "Junk.mac", "not json");
    // Text that is not JSON is refused as NotAMacro, and count shows that nothing was added.
    EXPECT_EQ(library.Import(source / "Junk.mac").status, MacroLibrary::AddStatus::NotAMacro);
    EXPECT_EQ(library.count(), 3);
}

TEST_F(MacroLibraryTest, RenameOutcomes)
{
    writeList({"alpha", "beta"});
    struct Row {
        int index;
        const char* name;
        MacroLibrary::RenameResult expected;
        const char* nameAfter; // of item 0
    };
    // The rows run in order on one library, so each refusal must leave item 0 as alpha and only
    // the last row renames it. A new name is trimmed and then checked, without regard to case,
    // against every entry, including the one being renamed.
    const Row rows[] = {
        {-1, "x", MacroLibrary::RenameResult::NoSelection, "alpha"},
        {0, "  \t ", MacroLibrary::RenameResult::Blank, "alpha"},
        {0, "BETA", MacroLibrary::RenameResult::Taken, "alpha"},
        {0, "Alpha", MacroLibrary::RenameResult::Taken, "alpha"}, // its own name counts too
        {0, "  gamma  ", MacroLibrary::RenameResult::Renamed, "gamma"},
    };
    MacroLibrary library(folder);
    for (const Row& row : rows) {
        EXPECT_EQ(library.Rename(row.index, row.name), row.expected) << row.name;
        // A fresh library per row reads the list from disk, so the check covers what was written,
        // not the first library's memory.
        MacroLibrary reread(folder);
        reread.Load();
        EXPECT_EQ(reread.names()[0], row.nameAfter) << row.name;
    }
}

TEST_F(MacroLibraryTest, SaveWritesTheEventsWithNullsForUnreadableRowsAndExportCopiesIt)
{
    writeList({"a"});
    MacroLibrary library(folder);
    library.Load();
    // The middle event is a null Json::Value. It is saved as null in its place, so all three
    // positions are kept.
    const std::vector<Json::Value> events{parseJsonText(R"({"Action":"down","Button":4,"Type":10,"Delay":"5"})"),
                                          Json::Value(),
                                          parseJsonText(R"({"Action":"up","Button":4,"Type":10,"Delay":"0"})")};
    ASSERT_TRUE(library.SaveEvents(0, events));
    const Json::Value saved = readjsonFile(library.macroFilePath(0));
    // The file takes its name and identifier from list row 0 (a and g0) and is written with
    // Version 64.
    EXPECT_EQ(jsonText(saved, "MacroName"), "a");
    EXPECT_EQ(jsonText(saved, "Guid"), "g0");
    EXPECT_EQ(jsonInt(saved, "Version"), 64);
    ASSERT_EQ(jsonSize(jsonMember(saved, "Events")), 3u);
    EXPECT_TRUE(jsonElement(jsonMember(saved, "Events"), 1).isNull());

    ASSERT_TRUE(library.Export(0, folder / "out.mac"));
    EXPECT_EQ(readBytes(folder / "out.mac"), readBytes(library.macroFilePath(0)));
    // Index 5 is past the single entry, so Export fails.
    EXPECT_FALSE(library.Export(5, folder / "none.mac"));
}

TEST_F(MacroLibraryTest, DeleteRenumbersTheMacroKeysOfEveryProfile)
{
    writeList({"m0", "m1", "m2", "m3", "m4"});
    // This is macro 2's own file, named after its identifier g2; it must be gone after the delete.
    writeText(folder / "g2.mac", "{}");
    // Key by key: what it holds before deleting macro 2, and after.
    struct Row {
        int before;
        int after;
    };
    // Key i defaults to defaultOf(i), which is why the first two rows fall back to different
    // values.
    const std::vector<Row> rows = {
        {macroKey(2), defaultOf(0)},          // played the deleted macro: back to its default
        {repeatedMacroKey(2, 5), defaultOf(1)},
        {macroKey(3), macroKey(2)},           // later macros follow down by one
        {repeatedMacroKey(4, 9), repeatedMacroKey(3, 9)},
        {macroKey(1), macroKey(1)},           // earlier ones stay
        {0x020000 | 0x0200, 0x020000 | 0x0200}, // not a macro key, even with 2 as its first code
    };
    std::vector<int> before, after;
    for (const Row& row : rows) {
        before.push_back(row.before);
        after.push_back(row.after);
    }
    writeProfile("p1", before);
    writeProfile("p2", before);
    writeProfile("p3", {macroKey(0)}); // nothing to change: left byte for byte
    writeProfileList({"p1", "p2", "p3"}, 0);
    // Kept to prove that p3's file is not even rewritten.
    const std::string untouched = readBytes(folder / "p3.Json");

    MacroLibrary library(folder);
    bool asked = false;
    // The options are: no keys held in memory, p1 as the current profile, and a confirm callback
    // that records being called and agrees.
    const MacroLibrary::Deleted deleted = library.Delete(2, {nullptr, "p1", [&asked] { return asked = true; }});
    ASSERT_EQ(deleted.status, MacroLibrary::DeleteStatus::Deleted);
    EXPECT_TRUE(asked) << "the current profile plays the macro";
    // Only p1 and p2 held keys that changed, so p3 is not counted.
    EXPECT_EQ(deleted.profilesChanged, 2);
    EXPECT_EQ(assignmentsOf("p1"), after);
    EXPECT_EQ(assignmentsOf("p2"), after);
    EXPECT_EQ(readBytes(folder / "p3.Json"), untouched);
    EXPECT_EQ(library.names(), (std::vector<std::string>{"m0", "m1", "m3", "m4"}));
    EXPECT_FALSE(std::filesystem::exists(folder / "g2.mac"));
}

TEST_F(MacroLibraryTest, ARefusedDeleteLeavesEveryFileByteForByte)
{
    writeList({"m0", "m1", "m2"});
    writeText(folder / "g1.mac", R"({"Events":[]})");
    writeProfile("p1", {macroKey(1), macroKey(2)});
    writeProfile("p2", {macroKey(2)});
    writeProfileList({"p1", "p2"}, 0);
    const auto before = folderBytes(folder);

    struct Row {
        const char* what;
        std::function<bool()> confirm;
    };
    // A callback returning false and a missing callback both refuse, because p1, the current
    // profile, plays macro 1.
    const Row rows[] = {{"refused", [] { return false; }}, {"no one to ask", nullptr}};
    for (const Row& row : rows) {
        // A new library per row, so the first refusal leaves no state behind for the second.
        MacroLibrary library(folder);
        EXPECT_EQ(library.Delete(1, {nullptr, "p1", row.confirm}).status, MacroLibrary::DeleteStatus::Refused)
            << row.what;
        EXPECT_EQ(folderBytes(folder), before) << row.what;
    }

    // Keys held in memory by the device object are asked about the same way.
    std::vector<KeyAssignmentEntry> current{{0, KeyAssignment::fromPacked(macroKey(1)), 0, {}}};
    // Copy of the held keys before the call; after the refusal the vector must compare equal,
    // showing that no key was renumbered.
    const auto heldBefore = current;
    MacroLibrary library(folder);
    EXPECT_EQ(library.Delete(1, {&current, "p1", [] { return false; }}).status, MacroLibrary::DeleteStatus::Refused);
    EXPECT_EQ(current, heldBefore);
    EXPECT_EQ(folderBytes(folder), before);
}

TEST_F(MacroLibraryTest, DeleteGivesHeldKeysBackAndLeavesTheirFileToTheDevice)
{
    writeList({"m0", "m1"});
    writeProfile("p1", {macroKey(1)});
    writeProfile("p2", {macroKey(1)});
    writeProfileList({"p1", "p2"}, 0);
    const std::string currentFile = readBytes(folder / "p1.Json");
    std::vector<KeyAssignmentEntry> current{{0, KeyAssignment::fromPacked(macroKey(1)), 0, KeyAssignment{0x10, 0, 4}}};

    MacroLibrary library(folder);
    // No confirm callback is given. The delete still succeeds because neither the held keys nor p1
    // play macro 0; their macro 1 moves down to 0.
    const MacroLibrary::Deleted deleted = library.Delete(0, {&current, "p1", nullptr});
    ASSERT_EQ(deleted.status, MacroLibrary::DeleteStatus::Deleted) << "the current keys do not play macro 0";
    EXPECT_TRUE(deleted.currentKeysChanged);
    EXPECT_EQ(current[0].assignment, KeyAssignment::fromPacked(macroKey(0)));
    // The current profile's file is left as it was; only the held copy in memory changed, and
    // writing it out is left to the device.
    EXPECT_EQ(readBytes(folder / "p1.Json"), currentFile);
    // p2 is not current, so its file is rewritten with the renumbered key.
    EXPECT_EQ(assignmentsOf("p2"), std::vector<int>{macroKey(0)});
}
