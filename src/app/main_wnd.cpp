#include "main_wnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QMenu>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "app/audio_lighting_binding.h"
#include "app/battery_notifier.h"
#include "app/language_binding.h"
#include "app/lighting_announcer.h"
#include "app/settings_binding.h"
#include "app/skin_binding.h"
#include "platform/debug_line.h"
#include "platform/folders.h"
#include "ui/kit/caption_drag.h"
#include "ui/kit/dpi_scaler.h"
#include "ui/kit/find_control.h"
#include "ui/kit/maximise_buttons.h"
#include "ui/kit/modal.h"
#include "ui/kit/notification_router.h"
#include "ui/kit/qt_dispatcher.h"
#include "ui/kit/qt_timer_service.h"
#include "ui/kit/skin.h"
#include "ui/kit/skin_image.h"
#include "ui/kit/window_timers.h"
#include "ui/pages/device_list_view.h"
#include "ui/pages/device_page_view.h"

namespace vantorix::app {
namespace {

using namespace std::chrono_literals;
using ui::Notification;

constexpr int kLargeScreenDpi = 144;
constexpr int kLargeScreenWidth = 1500;
constexpr int kLargeScreenHeight = 960;

// The language keys of the control-light item: whether this program drives
// the device lighting or has given it to another program.
const char* const kControllingTextKey = "control_light_on_text";
const char* const kNotControllingTextKey = "control_light_off_text";

} // namespace

int CMainWnd::WindowDpiForScreen(QSize screen)
{
    return screen.width() > kLargeScreenWidth && screen.height() > kLargeScreenHeight ? kLargeScreenDpi
                                                                                       : ui::kBaseDpi;
}

CMainWnd::CMainWnd(ui::Skin& skin, HidBackend& backend, MainWndOptions options)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_skin(skin), m_options(options)
{
    setObjectName(QStringLiteral("MainWnd"));
    setWindowTitle(QStringLiteral("Vantorix"));
    setWindowIcon(QIcon(ui::SkinPixmap(QStringLiteral("images/app.svg"))));
    debugLine("InitWindow");

    m_dispatcher = std::make_unique<ui::QtDispatcher>();
    m_timerService = std::make_unique<ui::QtTimerService>();
    m_timers = std::make_unique<ui::WindowTimers>(*m_timerService, [this](int id) { onTimer(id); });

    // The language first: the window is built once in its texts and face.
    m_languages = new LanguageBinding(skin,
                                      LanguageList::read(options.languageConfig.empty()
                                                             ? DefaultDataFolder() / kLanguageConfigFile
                                                             : options.languageConfig),
                                      this);
    if (!options.desktopLanguageFile.empty())
        m_languages->applyStartLanguage(options.desktopLanguageFile);
    connect(m_languages, &LanguageBinding::languageApplied, this, [this] {
        // A scaled window holds its own copy of the style sheet: the face of
        // the new language goes into that copy too.
        if (m_scaler && m_windowDpi != ui::kBaseDpi)
            setStyleSheet(ui::ScaleStyleSheet(qApp->styleSheet(), m_windowDpi / double(ui::kBaseDpi)));
        update();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QStringList errors;
    m_root = skin.loadLayout(QString::fromLatin1(kLayoutFile), this, &errors);
    if (!m_root) {
        m_root = new QWidget(this);
        debugLine(("main window layout: " + errors.join(QStringLiteral("; "))).toStdString());
    }
    m_root->setObjectName(QStringLiteral("root"));
    layout->addWidget(m_root);
    m_skins = new SkinBinding(*this, skin);
    if (QWidget* caption = ui::findControl(m_root, QStringLiteral("caption")))
        ui::CaptionDrag::enable(caption, ui::CaptionDoubleClick::ToggleMaximised);
    ui::MaximiseButtons::follow(this);
    // The user must never take simulated devices for real ones.
    for (const char* name : {"simulation_note", "simulation_badge"})
        if (QWidget* note = ui::findControl(m_root, QLatin1String(name)))
            note->setVisible(options.simulated);

    DeviceManagerOptions managerOptions;
    managerOptions.userDataFolder = UserDataFolder();
    if (!options.defaultDataFolder.empty())
        managerOptions.defaultDataFolder = options.defaultDataFolder;
    managerOptions.discoveryInterval = options.discoveryInterval;
    m_devices = std::make_unique<DeviceManager>(backend, *m_dispatcher, *m_timerService, managerOptions);
    m_deviceList = new ui::DeviceListView(skin, *m_devices, m_root);
    m_devices->setListObserver(m_deviceList);
    connect(m_deviceList, &ui::DeviceListView::activation, this, &CMainWnd::onDeviceActivation);
    connect(m_deviceList, &ui::DeviceListView::currentDeviceGone, this, [this] { closeChildWindows(); });
    connect(m_deviceList, &ui::DeviceListView::messageFromDevice, this, &CMainWnd::onDeviceMessage);
    m_batteryNotifier = std::make_unique<BatteryNotifier>(*m_devices, skin);

    // Another program taking or giving back the lighting is heard even while
    // the machine goes to sleep: it comes before the asleep check.
    m_announcer = std::make_unique<LightingAnnouncer>([this](int wParam, int lParam) {
        if (wParam == 1)
            setControlLight(lParam != 0, false);
    });

    buildRoutes();
    new SettingsBinding(*this, backend, skin);
    m_router = new ui::NotificationRouter(this, [this](const Notification& n) { onNotification(n); });
    // The layout's root first: the window's own notifications name it as sender.
    m_router->attach(m_root);
    m_router->attach(this);
    buildTray();
    updateControlLightText();

    resize(kStartSize);
    ui::CentreOn(this, nullptr);
}

CMainWnd::~CMainWnd()
{
    if (m_router)
        m_router->stop();
    shutdown();
}

bool CMainWnd::notificationAreaPresent() const
{
    return m_options.notificationArea ? m_options.notificationArea() : QSystemTrayIcon::isSystemTrayAvailable();
}

bool CMainWnd::trayAvailable() const
{
    return m_tray && notificationAreaPresent();
}

bool CMainWnd::canStartHidden() const
{
    return trayAvailable() || m_options.hiddenWithoutNotificationArea;
}

void CMainWnd::onNotification(const Notification& notification)
{
    if (notification.type != QLatin1String(ui::notify::kTimer)) {
        debugLine(notification.type.toStdString());
        debugLine(notification.senderName.toStdString());
    }
    route(notification);
}

bool CMainWnd::route(const Notification& notification)
{
    return m_routes.dispatch(notification);
}

void CMainWnd::setEditorHandler(EditorArea area, EditorHandler handler)
{
    m_editors[static_cast<std::size_t>(area)] = std::move(handler);
}

void CMainWnd::editor(EditorArea area, const Notification& notification, int number)
{
    if (const EditorHandler& handler = m_editors[static_cast<std::size_t>(area)])
        handler(notification, number);
}

void CMainWnd::closeEvent(QCloseEvent* event)
{
    // The window manager's close button does what ours does: hide into the
    // notification area, or end the program when there is none to come back
    // from (and no menu to end it with).
    if (!m_shutDown && trayAvailable()) {
        event->ignore();
        hideToTray();
        return;
    }
    shutdown();
    event->accept();
    QApplication::quit();
}

void CMainWnd::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange) {
        m_active = isActiveWindow();
        for (CQuillonUSBDevice* device : m_devices->devices())
            if (device->kind() != DeviceKind::Headset)
                device->setWindowActive(m_active);
    }
    QWidget::changeEvent(event);
}

void CMainWnd::quitProgram()
{
    closeChildWindows();
    m_shutDown = true;
    close();
}

void CMainWnd::shutdown()
{
    if (!m_devices || m_devicesStopped)
        return;
    m_devicesStopped = true;
    debugLine("退出测试");
    Q_EMIT devicesStopping();
    // A write still running must end before the devices it writes to go.
    if (m_deviceList)
        m_deviceList->stopWrites();
    m_timers->killAll();
    m_devices->setListObserver(nullptr);
    m_devices->Stop();
    if (m_audio)
        m_audio->stopCompanion();
    m_shutDown = true;
    if (m_tray)
        m_tray->hide();
}

void CMainWnd::onTimer(int id)
{
    // Timers that fire while the machine goes to sleep are dropped.
    if (!m_awake)
        return;
    switch (id) {
    case kTimerApplyDpi:
        ApplyWindowDpi();
        update();
        if (m_audio)
            m_audio->contactCompanion();
        break;
    case kTimerTrayWatch:
        watchForTray();
        break;
    default:
        break;
    }
}

void CMainWnd::ApplyWindowDpi()
{
    // Resizing the window raises "windowsize", which may ask for this again:
    // the run under way already does it.
    if (m_applyingDpi)
        return;
    const QScopedValueRollback applying(m_applyingDpi, true);
    const bool wasShown = isVisible() && !isMinimized();
    QScreen* where = screen() ? screen() : QGuiApplication::primaryScreen();
    // Qt already scales for the monitor; the rule picks the window's own scale
    // from the room the monitor gives.
    const QSize room = where ? where->size() : QSize();
    m_windowDpi = ui::AcceptedDpi(WindowDpiForScreen(room), "MAIN_WND DPI SET ERROR");
    if (!m_scaler) {
        resize(kDesignSize);
        m_scaler = std::make_unique<ui::DpiScaler>(this);
    }
    m_scaler->apply(m_windowDpi);
    if (!isMaximized())
        ui::CentreOn(this, nullptr);
    if (!wasShown && isVisible() && trayAvailable())
        hide();
}

void CMainWnd::displayChanged()
{
    debugLine("显示器分辨率发生变化");
    m_displayChanged = true;
    ApplyWindowDpi();
}

void CMainWnd::watchScreens()
{
    // The scale rule follows the room of the window's own screen: a move to
    // another monitor or a new resolution runs it again.
    if (QWindow* handle = windowHandle())
        connect(handle, &QWindow::screenChanged, this, [this] { displayChanged(); });
    auto watch = [this](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, [this, screen] {
            if (screen == this->screen())
                displayChanged();
        });
    };
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, watch);
}

void CMainWnd::setControlLight(bool on, bool announce)
{
    m_controlLight = on;
    if (announce)
        m_announcer->announce(on);
    updateControlLightText();
    for (CQuillonUSBDevice* device : m_devices->devices())
        if (device->kind() != DeviceKind::Headset)
            device->setControlLight(on);
}

void CMainWnd::updateControlLightText()
{
    if (auto* status = ui::findControl<QAbstractButton>(m_root, QStringLiteral("control_light_status")))
        m_skin.texts().setText(status, QLatin1String(m_controlLight ? kControllingTextKey : kNotControllingTextKey),
                               ui::TextIs::Key);
}

void CMainWnd::setAwake(bool awake)
{
    m_awake = awake;
    m_devices->setAsleep(!awake);
    for (CQuillonUSBDevice* device : m_devices->devices())
        device->setControlLight(awake && m_controlLight);
}

} // namespace vantorix::app
