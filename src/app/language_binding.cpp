/*
 * Applies the interface language. ApplyLanguage rebuilds the shared window fonts when the face
 * changes, then loads the language's texts into the skin. It stores the language's id only when
 * the load worked and the caller asked for it, then emits languageApplied. applyStartLanguage is
 * the path taken at start, and it never stores.
 */
#include "language_binding.h"

#include "platform/debug_line.h"
#include "platform/settings_store.h"
#include "profiles/language_setting.h"
#include "ui/kit/skin.h"

namespace vantorix::app {

LanguageBinding::LanguageBinding(ui::Skin& skin, LanguageList languages, QObject* parent)
    : QObject(parent), m_skin(skin), m_languages(std::move(languages))
{
}

void LanguageBinding::ApplyLanguage(int index, Remember remember)
{
    if (index == m_current)
        return;
    // Runs before m_current changes, because FontsNeedRebuild compares the old index with the new
    // one; from kNoLanguage to 3, for example, it rebuilds with the common face.
    if (FontsNeedRebuild(m_current, index))
        m_fonts.SetWindowFonts(QString::fromUtf8(FaceForLanguage(index)));
    m_current = index;
    const LanguageEntry* entry = m_languages.at(index);
    if (!entry) {
        debugLinef("language %d is not in the list", index);
        return;
    }
    const bool loaded = loadTexts(entry->file);
    if (loaded && remember == Remember::Yes) {
        SettingsStore store = SettingsStore::user();
        StoreLanguageId(store, entry->id);
    }
    Q_EMIT languageApplied(index);
}

void LanguageBinding::applyStartLanguage(std::string_view desktopLanguageFile)
{
    ApplyLanguage(StartLanguageIndex(SettingsStore::user(), m_languages, desktopLanguageFile), Remember::No);
}

bool LanguageBinding::loadTexts(const std::string& file)
{
    ui::TextResources& texts = m_skin.texts();
    if (texts.load(QString::fromStdString(file)))
        return true;
    debugLine("language file cannot be used: " + file);
    // When the load fails, English is loaded in its place, yet false still goes back, so the
    // failed language is not remembered; when English itself failed, no second load is tried.
    if (file != kEnglishLanguageFile && !texts.load(QLatin1String(kEnglishLanguageFile)))
        debugLine(std::string("language file cannot be used: ") + kEnglishLanguageFile);
    return false;
}

} // namespace vantorix::app
