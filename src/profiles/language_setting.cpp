/*
 * Turns the language id kept in the settings store into an index into a LanguageList, and stores a
 * newly chosen id. StoredLanguageId parses the text; ReadLanguageIndex and StartLanguageIndex map
 * the id through indexOfId, falling back to index 0.
 */
#include "language_setting.h"

#include <charconv>
#include <string>

#include "platform/debug_line.h"

namespace vantorix {

std::optional<int> StoredLanguageId(const SettingsStore& store)
{
    const std::optional<std::string> text = store.value(kLanguageSection, kLanguageKey);
    if (!text)
        return std::nullopt;
    int id = 0;
    const char* end = text->data() + text->size();
    // The whole text must be consumed: "521x" stops early and " 521" fails, so both give nothing.
    const auto [stop, error] = std::from_chars(text->data(), end, id);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return id;
}

int ReadLanguageIndex(const SettingsStore& store, const LanguageList& languages)
{
    std::error_code error;
    // The error_code overload makes an unreadable path count as absent instead of throwing.
    if (!std::filesystem::is_regular_file(store.file(), error))
        return 0;
    // A stored 999 that no entry has yields index 0; nothing stored looks up 520 instead.
    return languages.indexOfId(StoredLanguageId(store).value_or(kDefaultLanguageId)).value_or(0);
}

int StartLanguageIndex(const SettingsStore& store, const LanguageList& languages,
                       std::string_view desktopLanguageFile)
{
    // Any parseable stored id wins, even one absent from the list, which then gives 0.
    if (StoredLanguageId(store))
        return ReadLanguageIndex(store, languages);
    // Nothing chosen yet: the desktop's language decides, as the user
    // expects of a program on first start.
    if (const std::optional<int> desktop = languages.indexOfFile(desktopLanguageFile))
        return *desktop;
    return ReadLanguageIndex(store, languages);
}

bool StoreLanguageId(SettingsStore& store, int id)
{
    if (!store.setValue(kLanguageSection, kLanguageKey, std::to_string(id)))
        return false;
    debugLine("写成功！");
    return true;
}

} // namespace vantorix
