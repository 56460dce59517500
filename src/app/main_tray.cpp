#include "main_wnd.h"

#include <algorithm>

#include <QAbstractButton>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

#include "app/lighting_announcer.h"
#include "devicelink/device_catalogue.h"
#include "ui/controls/about_wnd.h"
#include "ui/kit/find_control.h"
#include "ui/kit/modal.h"
#include "ui/kit/skin.h"
#include "ui/kit/skin_image.h"
#include "ui/kit/text_resources.h"
#include "ui/kit/window_timers.h"

namespace vantorix::app {
namespace {

using ui::Notification;

constexpr std::chrono::milliseconds kDpiDelay{100};
// A panel that came late comes within seconds of the session; after that the
// look for one slows down to this, so a desktop without any costs no wake-ups.
constexpr std::chrono::milliseconds kTrayWatchLongest{60000};
constexpr char kTrayToolTip[] = "Vantorix";

} // namespace

// Start-up, the notification-area icon and its menu, hiding and showing.

void CMainWnd::windowInit()
{
    // A window hidden into a notification area that does not exist could
    // never be reached again, so it stays up when there is none. Decided
    // before the devices start: their first arrivals must not bring it up.
    m_keptInTray = m_options.startHidden && canStartHidden();
    if (m_devices->items().empty()) {
        m_devices->Start();
        m_announcer->announce(true);
    }
    m_timers->set(kTimerApplyDpi, kDpiDelay, TimerRepeat::Once);
    watchScreens();
    if (m_keptInTray)
        QTimer::singleShot(0, this, [this] {
            if (m_keptInTray)
                hideToTray();
        });
}

void CMainWnd::watchForTray()
{
    if (notificationAreaPresent()) {
        buildTray();
        return;
    }
    m_trayWatchDelay = std::min(m_trayWatchDelay * 2, kTrayWatchLongest);
    m_timers->set(kTimerTrayWatch, m_trayWatchDelay, TimerRepeat::Once);
}

void CMainWnd::buildTray()
{
    if (m_tray)
        return;
    if (!notificationAreaPresent()) {
        // Desktops often start their panel after the programs of the session.
        m_trayWatchDelay = m_options.trayWatchInterval;
        m_timers->set(kTimerTrayWatch, m_trayWatchDelay, TimerRepeat::Once);
        return;
    }
    m_tray = new QSystemTrayIcon(QIcon(ui::SkinPixmap(QStringLiteral("images/tray.svg"))), this);
    m_tray->setToolTip(QString::fromLatin1(kTrayToolTip));
    m_trayMenu = new QMenu(this);
    m_trayMenu->setObjectName(QStringLiteral("tray_menu"));
    // The menu's items are the buttons of the menu layout, in their order.
    if (QWidget* layout = m_skin.loadLayout(QString::fromLatin1(kMenuLayoutFile), nullptr)) {
        for (QAbstractButton* button : layout->findChildren<QAbstractButton*>()) {
            const QString name = button->objectName();
            QAction* action = m_trayMenu->addAction(button->icon(), button->text());
            action->setObjectName(name);
            action->setProperty(ui::TextResources::kKeyProperty, button->property(ui::TextResources::kKeyProperty));
            connect(action, &QAction::triggered, this, [this, name] { runMenuItem(name); });
        }
        delete layout;
    }
    connect(&m_skin.texts(), &ui::TextResources::languageChanged, m_trayMenu, [this] { translateTrayMenu(); });
    // The host shows the menu itself: hosts that speak the status-notifier
    // protocol report no cursor position to pop a menu at.
    m_tray->setContextMenu(m_trayMenu);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger && m_awake)
            toggleFromTray();
    });
    m_tray->show();
}

QSystemTrayIcon* CMainWnd::trayIcon() const
{
    return m_tray;
}

QMenu* CMainWnd::trayMenu() const
{
    return m_trayMenu;
}

void CMainWnd::translateTrayMenu()
{
    for (QAction* action : m_trayMenu->actions()) {
        const QString key = action->property(ui::TextResources::kKeyProperty).toString();
        if (!key.isEmpty())
            action->setText(m_skin.texts().text(key));
    }
}

void CMainWnd::runMenuItem(const QString& name)
{
    if (name == QLatin1String("exit")) {
        quitProgram();
    } else if (name == QLatin1String("about_menu")) {
        openAboutWindow();
    } else if (name == QLatin1String("setwnd_menu")) {
        editor(EditorArea::Settings, Notification{QStringLiteral("menu"), name, nullptr, 0, 0});
    }
}

void CMainWnd::openAboutWindow()
{
    if (m_aboutWindow)
        return; // a window is never opened twice
    const ProductRow& last = DeviceCatalogue::productRows().back();
    ui::CAboutWnd about(m_skin, QString::fromUtf8(last.versionText.data(), last.versionText.size()), this);
    m_aboutWindow = &about;
    ui::RunModal(about);
}

void CMainWnd::toggleFromTray()
{
    if (QWidget* hint = ui::findControl(m_root, QStringLiteral("No_device_Link")))
        hint->setVisible(m_devices->noDeviceHintVisible());
    closeChildWindows();
    if (isVisible() && !isMinimized())
        hideToTray();
    else
        showFromTray();
}

void CMainWnd::hideToTray()
{
    closeChildWindows();
    if (!trayAvailable() && !(m_keptInTray && m_options.hiddenWithoutNotificationArea)) {
        // Nowhere to come back from: keep the window within reach.
        showMinimized();
        return;
    }
    hide();
    setDevicesWindowHidden(true);
}

void CMainWnd::closeButton()
{
    if (trayAvailable())
        hideToTray();
    else
        quitProgram();
}

void CMainWnd::showFromTray()
{
    m_keptInTray = false;
    ApplyWindowDpi();
    showNormal();
    raise();
    activateWindow();
    setDevicesWindowHidden(false);
}

void CMainWnd::onDeviceActivation()
{
    // Nor does a device seen while the machine goes to sleep.
    if (!m_awake || (m_keptInTray && canStartHidden())) {
        if (QWidget* hint = ui::findControl(m_root, QStringLiteral("No_device_Link")))
            hint->setVisible(m_devices->noDeviceHintVisible());
        return;
    }
    activate();
}

void CMainWnd::activate()
{
    m_keptInTray = false;
    if (QWidget* hint = ui::findControl(m_root, QStringLiteral("No_device_Link")))
        hint->setVisible(m_devices->noDeviceHintVisible());
    setDevicesWindowHidden(false);
    showNormal();
    raise();
    activateWindow();
}

void CMainWnd::setDevicesWindowHidden(bool hidden)
{
    m_devices->SuppressStatusPolling(hidden);
}

void CMainWnd::closeChildWindows()
{
    if (m_aboutWindow)
        m_aboutWindow->close();
    if (m_trayMenu)
        m_trayMenu->close();
    emit closingChildWindows();
}

} // namespace vantorix::app
