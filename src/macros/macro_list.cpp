#include "macro_list.h"

#include "profiles/json_file.h"
#include "profiles/json_get.h"

namespace vantorix {

std::optional<MacroList> ReadMacroList(const std::filesystem::path& file)
{
    const JsonFileContent content = readJsonFileContent(file);
    // An array or a bare text is no list we know either, and the next
    // change would write over it.
    if (!holdsObjectOrNothing(content))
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
