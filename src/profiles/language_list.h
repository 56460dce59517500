#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorix {

// The interface languages the program offers: "Language.config" in the
// default data,
//
//     {"Language": [{"Language_ID": 520, "Language_name": "zh_CN",
//                    "Language_file": "lan_cn.xml", "Language_text": "Language_cn_text"}, ...]}
//
// A language is known inside the program by its index in this list; the
// settings keep its id, so a reordered list still finds the user's choice.
inline constexpr char kLanguageConfigFile[] = "Language.config";

// The language file every skin carries, shown when another cannot be used.
inline constexpr char kEnglishLanguageFile[] = "lan_en.xml";

struct LanguageEntry {
    int id = 0;          // "Language_ID": what the settings keep
    std::string name;    // "Language_name": a locale name, e.g. "en"
    std::string file;    // "Language_file": a language file of the skin
    std::string textKey; // "Language_text": language key of its caption in the settings window
};

class LanguageList {
public:
    // Reads a language list file. An entry without a whole-number id or
    // with a language file that is not a plain file name is left out. A
    // missing or unreadable file, or one without a usable entry, gives the
    // built-in list of English alone: the program always has a language.
    static LanguageList read(const std::filesystem::path& file);
    // The list of the installed default data.
    static LanguageList readDefault();
    static LanguageList englishOnly();

    explicit LanguageList(std::vector<LanguageEntry> entries) : m_entries(std::move(entries)) {}

    const std::vector<LanguageEntry>& entries() const { return m_entries; }
    int size() const { return static_cast<int>(m_entries.size()); }
    // The entry at `index`, or nullptr out of range.
    const LanguageEntry* at(int index) const;
    // The index of the first entry with this id / language file.
    std::optional<int> indexOfId(int id) const;
    std::optional<int> indexOfFile(std::string_view file) const;

private:
    std::vector<LanguageEntry> m_entries;
};

} // namespace vantorix
