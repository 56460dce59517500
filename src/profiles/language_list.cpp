#include "language_list.h"

#include "json_file.h"
#include "json_get.h"
#include "platform/debug_line.h"
#include "platform/folders.h"

namespace vantorix {
namespace {

constexpr char kListKey[] = "Language";
constexpr char kIdKey[] = "Language_ID";
constexpr char kNameKey[] = "Language_name";
constexpr char kFileKey[] = "Language_file";
constexpr char kTextKey[] = "Language_text";

// The id English has in the shipped list, so a choice stored while the list
// was unusable still means English once the list is back.
constexpr int kEnglishId = 521;

std::optional<LanguageEntry> entryOf(const Json::Value& value)
{
    const std::optional<int> id = jsonIntOf(jsonMember(value, kIdKey));
    std::string file = jsonText(value, kFileKey);
    // The name is opened in the skin folder: nothing but a plain name may
    // reach it.
    if (!id || !IsPlainFileName(file))
        return std::nullopt;
    return LanguageEntry{*id, jsonText(value, kNameKey), std::move(file), jsonText(value, kTextKey)};
}

} // namespace

LanguageList LanguageList::englishOnly()
{
    return LanguageList({{kEnglishId, "en", kEnglishLanguageFile, "Language_en_text"}});
}

LanguageList LanguageList::read(const std::filesystem::path& file)
{
    const Json::Value document = readjsonFile(file);
    const Json::Value& list = jsonMember(document, kListKey);
    std::vector<LanguageEntry> entries;
    for (Json::ArrayIndex i = 0; i < jsonSize(list); ++i) {
        if (std::optional<LanguageEntry> entry = entryOf(jsonElement(list, i)))
            entries.push_back(std::move(*entry));
    }
    if (entries.empty()) {
        debugLine("Language.config: no usable language, English only");
        return englishOnly();
    }
    return LanguageList(std::move(entries));
}

LanguageList LanguageList::readDefault()
{
    return read(DefaultDataFolder() / kLanguageConfigFile);
}

const LanguageEntry* LanguageList::at(int index) const
{
    return index >= 0 && index < size() ? &m_entries[static_cast<std::size_t>(index)] : nullptr;
}

std::optional<int> LanguageList::indexOfId(int id) const
{
    for (int i = 0; i < size(); ++i)
        if (m_entries[static_cast<std::size_t>(i)].id == id)
            return i;
    return std::nullopt;
}

std::optional<int> LanguageList::indexOfFile(std::string_view file) const
{
    for (int i = 0; i < size(); ++i)
        if (m_entries[static_cast<std::size_t>(i)].file == file)
            return i;
    return std::nullopt;
}

} // namespace vantorix
