#include "macro_list.h"

#include "profiles/json_file.h"
#include "profiles/json_get.h"

namespace vantorix {

std::optional<MacroList> ReadMacroList(const std::filesystem::path& file)
{
    const JsonFileContent content = readJsonFileContent(file);
    if (content.state == JsonFileState::Unreadable)
        return std::nullopt;
    MacroList list;
    const Json::Value& info = jsonMember(content.document, "MacroInfo");
    for (Json::ArrayIndex i = 0; i < jsonSize(info); ++i) {
        const Json::Value& entry = jsonElement(info, i);
        list.push_back({jsonText(entry, "MacroName"), jsonText(entry, "Guid")});
    }
    return list;
}

} // namespace vantorix
