#pragma once

#include <string_view>

#include <QObject>

#include "app/language_fonts.h"
#include "profiles/language_list.h"

namespace vantorix::ui {
class Skin;
}

namespace vantorix::app {

// Whether applying a language keeps it as the user's choice.
enum class Remember { No, Yes };

// The interface language of the program: the list it offers, the one shown
// and the fonts that go with it. Loading a language re-texts every window
// built from the skin at once (the skin's texts track them), and every view
// that formats texts itself listens to the texts' languageChanged.
class LanguageBinding : public QObject {
    Q_OBJECT
public:
    LanguageBinding(ui::Skin& skin, LanguageList languages, QObject* parent = nullptr);

    const LanguageList& languages() const { return m_languages; }
    // The index of the language shown; kNoLanguage before the first.
    int currentIndex() const { return m_current; }
    const WindowFonts& fonts() const { return m_fonts; }

    // Shows the language at `index`; the current one again changes nothing.
    // The fonts are rebuilt when FontsNeedRebuild says so. With
    // Remember::Yes the language's id is stored in the user's settings. A
    // language file that cannot be loaded falls back to English (or, when
    // even that fails, leaves the texts as they are: keys stay readable), and
    // is not remembered. An index beyond the list changes no texts.
    void ApplyLanguage(int index, Remember remember = Remember::Yes);

    // At start: the language the user chose last, else the desktop's
    // (`desktopLanguageFile`, e.g. "lan_cn.xml"). Stores nothing, so until
    // the user picks one the program follows the desktop.
    void applyStartLanguage(std::string_view desktopLanguageFile);

Q_SIGNALS:
    // After a language was applied and every window re-texted.
    void languageApplied(int index);

private:
    bool loadTexts(const std::string& file);

    ui::Skin& m_skin;
    LanguageList m_languages;
    WindowFonts m_fonts;
    int m_current = kNoLanguage;
};

} // namespace vantorix::app
