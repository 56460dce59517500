#include "settings_binding.h"

#include "lighting_announcer.h"
#include "language_binding.h"
#include "main_wnd.h"
#include "online/attached_update_rows.h"
#include "online/last_check_file.h"
#include "platform/folders.h"
#include "platform/settings_store.h"
#include "ui/windows/set_wnd.h"

namespace vantorix::app {

SettingsBinding::SettingsBinding(CMainWnd& window, HidBackend& backend, const ui::Skin& skin)
    : QObject(&window), m_window(window), m_backend(backend), m_skin(skin)
{
    window.setEditorHandler(EditorArea::Settings, [this](const ui::Notification& n, int) {
        // The gear of the caption and the tray menu's item open the one window.
        if (n.senderName == QLatin1String("setbtn") || n.senderName == QLatin1String("setwnd_menu"))
            openSettingsWindow();
    });
    if (LightingAnnouncer* bus = LightingAnnouncer::onBus())
        connect(bus, &LightingAnnouncer::updateProgressReceived, this, &SettingsBinding::forwardUpdateProgress);
}

void SettingsBinding::forwardUpdateProgress(int wParam, int lParam)
{
    auto* settings = qobject_cast<ui::CSetWnd*>(m_slot.current());
    if (!settings)
        return;
    if (wParam == static_cast<int>(UpdateProgress::Percent) || wParam == static_cast<int>(UpdateProgress::Done))
        settings->updatePage().applyProgress(static_cast<UpdateProgress>(wParam), lParam);
}

void SettingsBinding::openSettingsWindow()
{
    if (m_slot.isOpen())
        return;
    // The backend outlives every window: the program owns it until it ends.
    HidBackend* backend = &m_backend;
    ui::CSetWnd settings(m_skin,
                         {SettingsStore::user().file(), UserDataFolder(),
                          [backend] { return AttachedUpdateRows(*backend); }, TodayCheckDate, {}},
                         &m_window);
    LanguageBinding& languages = m_window.languages();
    QStringList captionKeys;
    for (const LanguageEntry& entry : languages.languages().entries())
        captionKeys << QString::fromStdString(entry.textKey);
    settings.setLanguages(captionKeys, languages.currentIndex());
    // The pick is the user's choice: applied at once in every open window and
    // kept for the next start.
    connect(&settings, &ui::CSetWnd::languageChosen, &languages,
            [&languages](int index) { languages.ApplyLanguage(index, Remember::Yes); });
    m_slot.run(settings);
}

} // namespace vantorix::app
