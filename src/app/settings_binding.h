#pragma once

#include <QDialog>
#include <QObject>

#include "ui/kit/modal.h"

namespace vantorix {
class HidBackend;
}

namespace vantorix::ui {
class Skin;
}

namespace vantorix::app {

class CMainWnd;

// Opens the settings window from the main window's "setbtn", one at a time,
// with the user's settings and the versions of what is attached.
class SettingsBinding : public QObject {
    Q_OBJECT
public:
    SettingsBinding(CMainWnd& window, HidBackend& backend, const ui::Skin& skin);

    // Runs the settings window modally; nothing when one is open already.
    void openSettingsWindow();
    bool settingsWindowOpen() const { return m_slot.isOpen(); }
    // Progress from the component that downloads and installs, as another
    // program sends it: wParam 4 percent, 1 done; other values, or no open
    // settings window, change nothing.
    void forwardUpdateProgress(int wParam, int lParam);

private:
    CMainWnd& m_window;
    HidBackend& m_backend;
    const ui::Skin& m_skin;
    ui::ModalSlot m_slot;
};

} // namespace vantorix::app
