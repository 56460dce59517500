/*
 * Covers LanguageList, which is read from a JSON language config, and the settings functions that
 * turn a stored language id into an index into that list. Reading drops entries it cannot use and
 * falls back to englishOnly when nothing usable remains. The start index follows the desktop's
 * language file until a choice is stored in settings.ini; after that the stored id wins.
 */
#include "profiles/language_list.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "profiles/language_setting.h"
#include "test_folder.h"
#include "test_locations.h"

namespace vantorix {
namespace {

using testing::readBytes;
using testing::TestFolder;
using testing::writeBytes;

// Both paths come from build definitions, so the shipped files are read where they lie.
const std::filesystem::path kDefaultData = VANTORIX_DEFAULT_DATA_SOURCE;
const std::filesystem::path kSkin = VANTORIX_SKIN_SOURCE;

// English first and Chinese second, so that the index of "no settings file"
// (0) and that of the default id 520 (1) differ.
constexpr char kTwoLanguages[] = R"({"Language": [
    {"Language_ID": 7, "Language_name": "en", "Language_file": "lan_en.xml", "Language_text": "Language_en_text"},
    {"Language_ID": 520, "Language_name": "zh_CN", "Language_file": "lan_cn.xml",
     "Language_text": "Language_cn_text"}]})";

TEST(LanguageListTest, ShippedListOffersChineseUnderTheDefaultIdAndEnglish)
{
    const LanguageList list = LanguageList::read(kDefaultData / kLanguageConfigFile);
    ASSERT_EQ(list.size(), 2);
    // The shipped list puts Chinese first, so the default id sits at index 0 there, unlike in
    // kTwoLanguages.
    EXPECT_EQ(list.indexOfId(kDefaultLanguageId), 0);
    EXPECT_EQ(list.at(0)->file, "lan_cn.xml");
    EXPECT_EQ(list.at(1)->file, "lan_en.xml");
    EXPECT_EQ(list.at(1)->id, LanguageList::englishOnly().at(0)->id);
    // Every caption is a text of both language files.
    for (const LanguageEntry& entry : list.entries())
        for (const char* file : {"lan_en.xml", "lan_cn.xml"})
            EXPECT_NE(readBytes(kSkin / file).find("key=\"" + entry.textKey + "\""), std::string::npos)
                << entry.textKey << " in " << file;
}

TEST(LanguageListTest, UnusableEntriesAreLeftOutAndAnUnusableListIsEnglishAlone)
{
    struct Case {
        const char* name;
        const char* document; // nullptr: no file
        std::vector<std::string> files;
    };
    // Each unusable document gives the single English entry. In the last case only id 5 survives,
    // because a string id, a path with "..", an empty file name and a missing file each drop their
    // entry.
    const Case cases[] = {
        {"missing file", nullptr, {"lan_en.xml"}},
        {"not JSON", "{\"Language\": [", {"lan_en.xml"}},
        {"list not an array", R"({"Language": {"Language_ID": 1}})", {"lan_en.xml"}},
        {"empty list", R"({"Language": []})", {"lan_en.xml"}},
        {"bad entries dropped",
         R"({"Language": [{"Language_ID": "1", "Language_file": "a.xml"},
                          {"Language_ID": 2, "Language_file": "../b.xml"},
                          {"Language_ID": 3, "Language_file": ""},
                          {"Language_ID": 4},
                          {"Language_ID": 5, "Language_file": "lan_cn.xml"}]})",
         {"lan_cn.xml"}},
    };
    for (const Case& c : cases) {
        // A fresh folder per case keeps one case's files out of the next.
        TestFolder folder;
        if (c.document)
            writeBytes(folder / "Language.config", c.document);
        const LanguageList list = LanguageList::read(folder / "Language.config");
        std::vector<std::string> files;
        for (const LanguageEntry& entry : list.entries())
            files.push_back(entry.file);
        EXPECT_EQ(files, c.files) << c.name;
    }
}

TEST(LanguageSettingTest, ReadLanguageIndex)
{
    struct Case {
        const char* name;
        const char* settings; // nullptr: no settings file
        const char* config;
        int index;
    };
    // An id that is present but not listed gives 0, while a value that is absent or not a whole
    // number falls back to the default id 520 and so to index 1; only the Language section is
    // read.
    const Case cases[] = {
        {"no settings file", nullptr, kTwoLanguages, 0},
        {"no value: the default id", "[Update]\nAllowed=1\n", kTwoLanguages, 1},
        {"listed id", "[Language]\nLANGUAGE=7\n", kTwoLanguages, 0},
        {"listed default id", "[Language]\nLANGUAGE=520\n", kTwoLanguages, 1},
        {"id not listed", "[Language]\nLANGUAGE=999\n", kTwoLanguages, 0},
        {"not a number: the default id", "[Language]\nLANGUAGE=7x\n", kTwoLanguages, 1},
        {"same key, other section", "[Update]\nLANGUAGE=7\n", kTwoLanguages, 1},
        {"malformed config", "[Language]\nLANGUAGE=520\n", "{\"Language\": [ {", 0},
    };
    for (const Case& c : cases) {
        TestFolder folder;
        if (c.settings)
            writeBytes(folder / "settings.ini", c.settings);
        writeBytes(folder / "Language.config", c.config);
        const SettingsStore store(folder / "settings.ini");
        // A malformed config yields the English-only list, so even a stored 520 gives index 0.
        EXPECT_EQ(ReadLanguageIndex(store, LanguageList::read(folder / "Language.config")), c.index) << c.name;
    }
}

TEST(LanguageSettingTest, StartFollowsTheDesktopUntilTheUserChoosesAndTheChoiceIsKept)
{
    TestFolder folder;
    writeBytes(folder / "Language.config", kTwoLanguages);
    const LanguageList list = LanguageList::read(folder / "Language.config");
    SettingsStore store(folder / "settings.ini");
    // With no settings file the desktop's language file picks the entry, and lan_cn.xml is index 1
    // here.
    EXPECT_EQ(StartLanguageIndex(store, list, "lan_cn.xml"), 1);
    EXPECT_EQ(StartLanguageIndex(store, list, "lan_en.xml"), 0);
    // A desktop language we do not offer: the settings' rule.
    EXPECT_EQ(StartLanguageIndex(store, list, "lan_th.xml"), 0);
    // Reading and choosing the start index never create the settings file.
    EXPECT_FALSE(std::filesystem::exists(store.file()));

    // The choice creates the file, keeps what else is there and wins over
    // the desktop at the next start (a new store reads the file afresh).
    ASSERT_TRUE(store.setValue("Update", "Allowed", "1"));
    // Storing the id must keep the Update value written just before it, which the last line
    // checks.
    ASSERT_TRUE(StoreLanguageId(store, 520));
    const SettingsStore next(folder / "settings.ini");
    EXPECT_EQ(StoredLanguageId(next), 520);
    // The stored 520 now outranks the desktop's lan_en.xml.
    EXPECT_EQ(StartLanguageIndex(next, list, "lan_en.xml"), 1);
    EXPECT_EQ(next.value("Update", "Allowed"), "1");
}

} // namespace
} // namespace vantorix
