/*
 * Checks the skin's English and Chinese language files against each other and against every name
 * the program looks up in them. languageTexts reads a file into a key-to-text map. The fixture
 * builds both maps again for each test. expectTexts then requires a non-empty text in both
 * languages for each key that a test gathers from default_light.json or from the key-name tables.
 */
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include "profiles/function_tables.h"
#include "profiles/json_file.h"
#include "profiles/json_get.h"
#include "profiles/key_tables.h"
#include "profiles/light_names.h"
#include "test_folder.h"
#include "test_locations.h"

namespace vantorix {
namespace {

using testing::readBytes;

const std::filesystem::path kSkin = VANTORIX_SKIN_SOURCE;
const std::filesystem::path kDefaultData = VANTORIX_DEFAULT_DATA_SOURCE;

// Turns the five XML entities back into characters. "&amp;" is handled last, so "&amp;lt;" ends as
// the text "&lt;" and not as "<". Each search resumes one place after the replacement, so a
// character that has just been put in is never read again.
std::string unescaped(std::string text)
{
    static const std::pair<std::string_view, std::string_view> kEntities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, character] : kEntities)
        for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
            text.replace(at, entity.size(), character);
    return text;
}

// The texts of a language file by key. The files are our own, one
// <Text key="..." value="..."/> per line, so a pattern reads them.
std::map<std::string, std::string> languageTexts(const char* fileName)
{
    // Comments are removed before matching, so a Text line that is commented out adds no key. The
    // lazy match ends each comment at its own "-->".
    const std::string file = std::regex_replace(readBytes(kSkin / fileName), std::regex(R"(<!--[\s\S]*?-->)"), "");
    // The key must come before the value, and neither may hold a raw quote. Entities inside them
    // are decoded afterwards by unescaped.
    const std::regex text(R"re(<Text\s+key="([^"]*)"\s+value="([^"]*)"\s*/>)re");
    std::map<std::string, std::string> texts;
    // emplace refuses a key that is already present. A repeated key therefore fails the test, and
    // the first text for it is kept.
    for (auto match = std::sregex_iterator(file.begin(), file.end(), text); match != std::sregex_iterator(); ++match)
        EXPECT_TRUE(texts.emplace(unescaped((*match)[1]), unescaped((*match)[2])).second)
            << fileName << " repeats " << (*match)[1];
    return texts;
}

class LanguageTextsTest : public ::testing::Test {
protected:
    // operator[] adds an empty text for a key that is absent. A missing key and an empty value
    // therefore fail in the same way, and the key is left in the map.
    void expectTexts(const std::set<std::string>& keys)
    {
        for (const std::string& key : keys) {
            EXPECT_FALSE(m_english[key].empty()) << "no English text for " << key;
            EXPECT_FALSE(m_chinese[key].empty()) << "no Chinese text for " << key;
        }
    }

    std::map<std::string, std::string> m_english = languageTexts("lan_en.xml");
    std::map<std::string, std::string> m_chinese = languageTexts("lan_cn.xml");
};

TEST_F(LanguageTextsTest, BothLanguagesHaveTheSameKeys)
{
    // Without this guard, two files that both read as empty would give equal key sets and pass.
    ASSERT_FALSE(m_english.empty());
    std::set<std::string> english, chinese;
    for (const auto& [key, text] : m_english)
        english.insert(key);
    for (const auto& [key, text] : m_chinese)
        chinese.insert(key);
    EXPECT_EQ(english, chinese);
}

TEST_F(LanguageTextsTest, EveryDefaultEffectAndAreaHasItsText)
{
    const Json::Value doc = readjsonFile(kDefaultData / "default_light.json");
    std::set<std::string> keys;
    // Devices are counted from the length of "DefaultLightName", and areas below from
    // "AreaLightName". A name used by several devices enters the set only once.
    for (Json::ArrayIndex device = 0; device < jsonSize(doc["DefaultLightName"]); ++device)
        for (const BuiltinEffect& effect : builtinEffects(doc, device))
            keys.insert(effect.name);
    for (Json::ArrayIndex device = 0; device < jsonSize(doc["AreaLightName"]); ++device)
        for (const std::string& area : areaLightNames(doc, device))
            keys.insert(area);
    // Pins how many distinct effect and area names the defaults hold, so a name that is added or
    // dropped is noticed here.
    EXPECT_EQ(keys.size(), 42u);
    expectTexts(keys);
}

TEST_F(LanguageTextsTest, EveryKeyNameHasItsText)
{
    std::set<std::string> keys;
    // Rows of type KeyName give their name member. Rows of every other table are taken as the name
    // itself.
    const auto add = [&keys](const auto& table) {
        for (const auto& row : table) {
            if constexpr (std::is_same_v<std::decay_t<decltype(row)>, KeyName>)
                keys.emplace(row.name);
            else
                keys.emplace(row);
        }
    };
    add(KeyTable);
    add(MouseButtonTable);
    add(DpiActionTable);
    add(SystemTable);
    add(MediaTable);
    add(CombinationKeyTable);
    add(ShortcutTable);
    add(kSwingNames);
    add(kWheelNames);
    add(kGunKeyNames);
    add(std::array{kDpiShiftName, kShowWindowName, kSmartKeyName, kFireKeyName, kClosedKeyName,
                   std::string_view("Key_Set")});
    expectTexts(keys);
    // Keys named after a sign must survive the file's escaping.
    EXPECT_EQ(m_english["keyboard_key_<"], ",");
    // The value is compared as raw UTF-8 bytes, because the regex reading works on bytes.
    EXPECT_EQ(m_chinese["close_text"], "关闭");
}

} // namespace
} // namespace vantorix
