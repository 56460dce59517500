#pragma once

#include <optional>
#include <string_view>

#include "language_list.h"
#include "platform/settings_store.h"

namespace vantorix {

// Where the settings keep the id of the language last chosen: "[Language]",
// "LANGUAGE=<id>".
inline constexpr char kLanguageSection[] = "Language";
inline constexpr char kLanguageKey[] = "LANGUAGE";

// The id looked up when the settings hold none: the first language of the
// shipped list.
inline constexpr int kDefaultLanguageId = 520;

// The stored id, or nothing when there is no settings file, no value or no
// whole number there.
std::optional<int> StoredLanguageId(const SettingsStore& store);

// The index of the language to apply: 0 when there is no settings file;
// otherwise the first entry whose id is the stored one (kDefaultLanguageId
// when none is stored), or 0 when no entry has it.
int ReadLanguageIndex(const SettingsStore& store, const LanguageList& languages);

// The language at start: the stored choice when the user has made one,
// else the entry of the desktop's language file, else ReadLanguageIndex.
int StartLanguageIndex(const SettingsStore& store, const LanguageList& languages,
                       std::string_view desktopLanguageFile);

// Keeps the id, creating the settings file when it is missing (a choice the
// user made must be there at the next start). Writes the debug line
// "写成功！" on success; false when the file could not be written.
bool StoreLanguageId(SettingsStore& store, int id);

} // namespace vantorix
