#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <QComboBox>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QString>

#include "devices/quillon_usb_device.h"
#include "profiles/profile_list.h"
#include "ui/kit/msg_wnd.h"
#include "ui/kit/notification.h"
#include "ui/kit/window_timers.h"

class QWidget;

namespace vantorix {
class TimerService;
}

namespace vantorix::ui {

class DevicePageView;
class Skin;

// What the profile bar asks of the desktop. The program uses the desktop's
// file dialogs and the message box; tests give their own.
struct ProfileBarDesktop {
    // The profile file to import; empty when the user cancelled.
    std::function<QString()> chooseImport;
    // Where to export the profile named `name`; empty when cancelled.
    std::function<QString(const QString& name)> chooseExport;
    // Tells the user `text` (a language key or finished text); 1 when the
    // user confirmed.
    std::function<int(const QString& text, TextIs textIs, MessageButtons buttons)> tell;
};

// The profile bar of a device page: the view of the device's ProfileList.
// It fills "device_profile_combo" from the model, carries out the bar's
// buttons on the model, and switches the device to the profile the user
// picks once the picking has paused for kSwitchDelay. The device loads and
// writes a profile on the page's write queue, off the UI thread; a failed
// write is told by the page, macros that do not fit by the bar.
//
// It lives as a child of its page; the operation tabs are the page's.
class CDeviceProfileUI : public QObject {
    Q_OBJECT
public:
    static constexpr int kSwitchTimer = 1055;
    static constexpr std::chrono::milliseconds kSwitchDelay{400};

    // The switch timer comes from `timers` when given (it must outlive the
    // bar), else from the Qt event loop. Without a desktop the bar uses the
    // desktop's dialogs and the message box.
    CDeviceProfileUI(DevicePageView& page, const Skin& skin, TimerService* timers = nullptr,
                     ProfileBarDesktop desktop = {});
    ~CDeviceProfileUI() override;

    // The bar of a page; null when it has none.
    static CDeviceProfileUI* of(const QObject* page);

    // Reads the list (first use included) and shows it, its selection quiet.
    void load();
    const ProfileList& list() const { return m_list; }
    QComboBox* combo() const { return m_combo; }
    // The combo's current item; -1 when none or no combo.
    int selectedIndex() const;
    void setDesktop(ProfileBarDesktop desktop);

    // A notification of the bar's controls, as the window routes it; false
    // when it is not the bar's.
    bool handle(const Notification& notification);

    // The operations behind the bar's controls.
    void New();
    // Asks first, naming the profile; a deleted profile can be had back
    // with UndoDelete until the bar goes (the window closes).
    void Delete();
    // Lists the last deleted profile again and puts the device back on it.
    void UndoDelete();
    void Copy();
    void Rename();
    void Import();
    void Export();
    void RestoreDefaults();
    void ToggleMenu();
    // The user picked an item: the switch waits for the picking to pause.
    void Picked();
    // Selects the combo's item in the list and has the device load it and
    // write it.
    void SwitchProfile();

signals:
    // The user agreed to restore the device's defaults; its profile write
    // is on its way. What the window keeps besides the device (the audio
    // styles) is restored with it.
    void defaultsRestored();

private:
    // Selects item `index` and has the device load it and write it.
    void switchTo(int index);
    // Something in the device data folder changed: another program's change
    // to the list is shown.
    void filesChanged();
    void fillCombo();
    void showSelection(int index);
    void tellNameRefused();
    // Runs `write` (a profile load or restore and its device writes) on the
    // page's write queue under `key`.
    void postProfileWrite(std::function<ProfileWriteResult(CQuillonUSBDevice&, ScreenSize)> write,
                          std::string key);
    ProfileBarDesktop desktopDialogs() const;

    // The undo button shows while something can be undone.
    void showUndo();

    DevicePageView& m_page;
    const Skin& m_skin;
    ProfileList m_list;
    // Deleted profiles, last one last. Their files stay until the bar goes,
    // so that a delete can be undone.
    std::vector<ProfileList::Deleted> m_deleted;
    ProfileBarDesktop m_desktop;
    std::unique_ptr<TimerService> m_ownTimers;
    std::unique_ptr<WindowTimers> m_timers;
    QPointer<QComboBox> m_combo;
    QPointer<QLineEdit> m_nameEdit;
    QPointer<QWidget> m_menu;
    QPointer<QWidget> m_undo;
    // What the last profile write left to tell: the write's thread sets it,
    // the UI thread tells it.
    struct WriteOutcome {
        std::mutex lock;
        int macrosTooLarge = 0;  // events of macros that did not fit
        bool refused = false;    // so nothing was written
        std::string keptProfile; // the profile the device kept then
    };
    std::shared_ptr<WriteOutcome> m_outcome = std::make_shared<WriteOutcome>();
    void tellWriteOutcome();
};

} // namespace vantorix::ui
