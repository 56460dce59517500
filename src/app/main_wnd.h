#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <QPointer>
#include <QWidget>

#include "app/editor_area.h"
#include "devices/device_manager.h"
#include "ui/kit/notify_routes.h"

class QAbstractButton;
class QMenu;
class QSystemTrayIcon;

namespace vantorix {
class HidBackend;
}

namespace vantorix::ui {
class DeviceListView;
class DpiScaler;
class NotificationRouter;
class QtDispatcher;
class QtTimerService;
class Skin;
class WindowTimers;
} // namespace vantorix::ui

namespace vantorix::app {

class LanguageBinding;
class AudioLightingBinding;
class BatteryNotifier;
class LightingAnnouncer;
class SkinBinding;

struct MainWndOptions {
    bool simulated = false;        // the devices are the simulated set
    bool startHidden = true;       // go to the notification area at start (when there is one)
    // Asked for on the command line: start hidden even without a notification
    // area; a second start of the program shows the window.
    bool hiddenWithoutNotificationArea = false;
    std::chrono::milliseconds discoveryInterval{100};
    // Whether the desktop has a notification area; empty: ask Qt. Tests set
    // their own, as the offscreen desktop has none.
    std::function<bool()> notificationArea;
    // How often to look for a notification area that was missing at start.
    std::chrono::milliseconds trayWatchInterval{2000};
    // The devices' default profiles and effect names; empty: the default
    // data beside the program or installed with it.
    std::filesystem::path defaultDataFolder;
    // The language list; empty: the one of the default data.
    std::filesystem::path languageConfig;
    // The language file of the desktop's language ("lan_cn.xml"). When set,
    // the window shows the user's language (this one until the user picks
    // another) before it builds itself; tests load their own.
    std::string desktopLanguageFile;
};

// The main window and its switchboard: every control notification of the
// window is routed by type and control name to its handler.
class CMainWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr char kLayoutFile[] = "main.ui";
    static constexpr char kMenuLayoutFile[] = "menu.ui";
    static constexpr QSize kStartSize{800, 572};
    static constexpr QSize kDesignSize{900, 650};

    // Window timers.
    static constexpr int kTimerApplyDpi = 1011;
    static constexpr int kTimerTrayWatch = 1090; // looks for a notification area that came later

    CMainWnd(ui::Skin& skin, HidBackend& backend, MainWndOptions options);
    ~CMainWnd() override;

    DeviceManager& deviceManager() { return *m_devices; }
    ui::DeviceListView& deviceList() { return *m_deviceList; }
    ui::NotificationRouter& router() { return *m_router; }
    AudioLightingBinding& audioLighting() { return *m_audio; }
    LanguageBinding& languages() { return *m_languages; }
    SkinBinding& skins() { return *m_skins; }

    // Routes one notification as the window's handler does; true when a
    // route took it (false: it went to the base only).
    bool route(const ui::Notification& notification);
    // The handler an editor installs for its area.
    void setEditorHandler(EditorArea area, EditorHandler handler);

    // Brings the window back: another start of the program, the user.
    void activate();
    // A device arrived or the first discovery pass is over: the hint follows,
    // and the window comes to the front unless it started in the
    // notification area and the user has not opened it since, or the
    // machine is going to sleep.
    void onDeviceActivation();
    // Shows or hides the window as a click on the tray icon does.
    void toggleFromTray();
    // Ends the program as the tray menu's Exit does: child windows close,
    // the devices stop, the event loop ends.
    void quitProgram();

    bool controlLight() const { return m_controlLight; }
    void setControlLight(bool on, bool announce);
    // Machine going to sleep (false) and waking up (true).
    void setAwake(bool awake);
    bool awake() const { return m_awake; }

    int windowDpi() const { return m_windowDpi; }
    void ApplyWindowDpi();
    // The window moved to another screen, or a screen changed its size.
    void displayChanged();
    // The window DPI for a screen: 144 above 1500 x 960, else 96.
    static int WindowDpiForScreen(QSize screen);

    bool trayAvailable() const;
    // The window may go out of sight at start: into the notification area,
    // or, when asked for, hidden until the program is started again.
    bool canStartHidden() const;
    QSystemTrayIcon* trayIcon() const;
    QMenu* trayMenu() const;

Q_SIGNALS:
    // Before the window goes away: editors and child windows close.
    void closingChildWindows();
    // The program ends and the devices are about to stop: whatever drives
    // them from outside lets go while their work queues still run.
    void devicesStopping();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildRoutes();
    bool notificationAreaPresent() const;
    void buildTray();
    // Looks for a notification area that was missing, less often each time.
    void watchForTray();
    void translateTrayMenu();
    void watchScreens();
    void closeButton();
    void onNotification(const ui::Notification& notification);
    void onTimer(int id);
    void windowInit();
    void hideToTray();
    void showFromTray();
    void closeChildWindows();
    void setDevicesWindowHidden(bool hidden);
    void shutdown();

    // A device's message to the window (DeviceMessage, its parameter).
    void onDeviceMessage(int message, int param);
    void onDeviceSelect(const ui::Notification& notification);
    void onSynchroSelect(const ui::Notification& notification);
    void selectNeighbour(int step);
    void onOperationTab(int tab);
    void onRestoreDefaults();
    void onKeyClick(const ui::Notification& notification, int key);
    void showOrbexDpi(int stage);
    void clampOrbexDpiEdit(int stage);
    void openAboutWindow();
    void runMenuItem(const QString& name);
    void editor(EditorArea area, const ui::Notification& notification, int number = 0);
    void updateControlLightText();

    ui::Skin& m_skin;
    MainWndOptions m_options;
    std::unique_ptr<ui::QtDispatcher> m_dispatcher;
    std::unique_ptr<ui::QtTimerService> m_timerService;
    std::unique_ptr<ui::WindowTimers> m_timers;
    std::unique_ptr<DeviceManager> m_devices;
    ui::NotificationRouter* m_router = nullptr;
    ui::DeviceListView* m_deviceList = nullptr;
    ui::NotifyRoutes m_routes;
    std::array<EditorHandler, static_cast<std::size_t>(EditorArea::Count)> m_editors;
    std::unique_ptr<ui::DpiScaler> m_scaler;
    std::unique_ptr<LightingAnnouncer> m_announcer;
    std::unique_ptr<BatteryNotifier> m_batteryNotifier; // goes before the devices it listens to
    AudioLightingBinding* m_audio = nullptr;
    LanguageBinding* m_languages = nullptr;
    SkinBinding* m_skins = nullptr;
    QWidget* m_root = nullptr;

    QPointer<QSystemTrayIcon> m_tray;
    QPointer<QMenu> m_trayMenu;
    QPointer<QWidget> m_aboutWindow;

    bool m_controlLight = true;
    bool m_active = false;
    bool m_displayChanged = false;
    bool m_awake = true;
    bool m_shutDown = false;
    bool m_devicesStopped = false;
    bool m_applyingDpi = false;
    bool m_keptInTray = false; // started hidden; the user has not opened it yet
    std::chrono::milliseconds m_trayWatchDelay{}; // the next look for a notification area that came late
    int m_windowDpi = 96;
};

} // namespace vantorix::app
