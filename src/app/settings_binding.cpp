#include "settings_binding.h"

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
        if (n.senderName == QLatin1String("setbtn"))
            openSettingsWindow();
    });
}

void SettingsBinding::openSettingsWindow()
{
    if (m_slot.isOpen())
        return;
    // The backend outlives every window: the program owns it until it ends.
    HidBackend* backend = &m_backend;
    ui::CSetWnd settings(m_skin,
                         {SettingsStore::user().file(), UserDataFolder(),
                          [backend] { return AttachedUpdateRows(*backend); }, TodayCheckDate},
                         &m_window);
    m_slot.run(settings);
}

} // namespace vantorix::app
