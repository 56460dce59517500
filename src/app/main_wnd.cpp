#include "main_wnd.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>

#include "app/lighting_announcer.h"
#include "devicelink/device_catalogue.h"
#include "platform/debug_line.h"
#include "platform/folders.h"
#include "ui/controls/about_wnd.h"
#include "ui/kit/caption_drag.h"
#include "ui/kit/dpi_scaler.h"
#include "ui/kit/find_control.h"
#include "ui/kit/modal.h"
#include "ui/kit/msg_wnd.h"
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
constexpr std::chrono::milliseconds kDpiDelay{100};
constexpr std::chrono::milliseconds kTrayMenuDelay{10};
constexpr std::chrono::milliseconds kProfileSwitchDelay{400};
constexpr int kOrbexDpiMin = 200;
constexpr int kOrbexDpiMax = 6500;
constexpr int kKeyPage = 2;
constexpr int kLightingPage = 1;

// The control-light texts the window shows (the user's language does not
// change them; another program may read them back).
const char* const kControllingText = "控制灯光";
const char* const kNotControllingText = "不控制灯光";

// Controls whose notification belongs to one editor, by type.
struct EditorRoute {
    const char* type;
    const char* name; // a family prefix ends in "_"
    EditorArea area;
};

constexpr EditorRoute kEditorRoutes[] = {
    // click
    {"click", "color_option_", EditorArea::Lighting},
    {"click", "audiocolor_option_", EditorArea::AudioLighting},
    {"click", "windowdeviceset_", EditorArea::Mouse},
    {"click", "DPI_color_option_", EditorArea::Mouse},
    {"click", "reset_repeat_btn", EditorArea::Keyboard},
    {"click", "device_add_btn", EditorArea::Profiles},
    {"click", "device_sub_btn", EditorArea::Profiles},
    {"click", "device_export_btn", EditorArea::Profiles},
    {"click", "device_import_btn", EditorArea::Profiles},
    {"click", "device_copy_btn", EditorArea::Profiles},
    {"click", "device_reset_btn", EditorArea::Profiles},
    {"click", "device_profile_edit_save_btn", EditorArea::Profiles},
    {"click", "profile_fun_spread_btn", EditorArea::Profiles},
    {"click", "key_butt_keysave", EditorArea::KeyAssignment},
    {"click", "key_butt_keydefalut", EditorArea::KeyAssignment},
    {"click", "key_butt_keycancel", EditorArea::KeyAssignment},
    {"click", "key_butt_prosave", EditorArea::KeyAssignment},
    {"click", "macro_btn_starredio", EditorArea::MacroRecording},
    {"click", "macro_btn_stopredio", EditorArea::MacroRecording},
    {"click", "macro_btn_name_add", EditorArea::MacroFiles},
    {"click", "macro_btn_name_sub", EditorArea::MacroFiles},
    {"click", "macro_btn_name_edit", EditorArea::MacroFiles},
    {"click", "macro_btn_save", EditorArea::MacroFiles},
    {"click", "macro_btn_export", EditorArea::MacroFiles},
    {"click", "macro_btn_import", EditorArea::MacroFiles},
    {"click", "macro_btn_cancel", EditorArea::MacroEditor},
    {"click", "macro_btn_up", EditorArea::MacroEditor},
    {"click", "macro_btn_down", EditorArea::MacroEditor},
    {"click", "macro_btn_uptop", EditorArea::MacroEditor},
    {"click", "macro_btn_downbottom", EditorArea::MacroEditor},
    {"click", "macro_btn_delete", EditorArea::MacroEditor},
    {"click", "macro_btn_deleteall", EditorArea::MacroEditor},
    {"click", "macro_inset_moveleftkey_btn", EditorArea::MacroEditor},
    {"click", "macro_inset_moverightkey_btn", EditorArea::MacroEditor},
    {"click", "macro_inset_moveupkey_btn", EditorArea::MacroEditor},
    {"click", "macro_inset_movedownkey_btn", EditorArea::MacroEditor},
    {"click", "shootdate_save_btn", EditorArea::Recoil},
    {"click", "shootdate_reset_btn", EditorArea::Recoil},
    {"click", "shootdate_import_btn", EditorArea::Recoil},
    {"click", "shootdate_export_btn", EditorArea::Recoil},
    {"click", "bullet_selected_prev", EditorArea::Recoil},
    {"click", "bullet_selected_next", EditorArea::Recoil},
    {"click", "custom_bright_color_btn", EditorArea::Lighting},
    {"click", "custom_off_color_btn", EditorArea::Lighting},
    {"click", "deng_same_mode", EditorArea::SynchronisedLighting},
    {"click", "hs_EQ_btn_save", EditorArea::Headset},
    {"click", "hs_EQ_btn_delete", EditorArea::Headset},
    {"click", "Close_bkColor_btn", EditorArea::AudioLighting},
    {"click", "music_setting_btn", EditorArea::AudioLighting},
    {"click", "frame_option", EditorArea::Screen},
    {"click", "uploading_option", EditorArea::Screen},
    {"click", "uploading_frame_btn", EditorArea::Screen},
    {"click", "uploading_all_frame_btn", EditorArea::Screen},
    {"click", "add_frame_btn", EditorArea::Screen},
    {"click", "import_pictrue_btn", EditorArea::Screen},
    {"click", "import_gif_btn", EditorArea::Screen},
    {"click", "reversal_frame_btn", EditorArea::Screen},
    {"click", "reversal_all_frame_btn", EditorArea::Screen},
    {"click", "delete_frame_btn", EditorArea::Screen},
    {"click", "delete_all_frame_btn", EditorArea::Screen},
    {"click", "clear_frame_btn", EditorArea::Screen},
    {"click", "clear_all_frame_btn", EditorArea::Screen},
    {"click", "save_frame_btn", EditorArea::Screen},
    {"click", "save_all_frame_btn", EditorArea::Screen},
    {"click", "screen_undo_btn", EditorArea::Screen},
    {"click", "save_pictrue_btn", EditorArea::Screen},
    {"click", "save_gif_btn", EditorArea::Screen},
    {"click", "Pen_Color_Opation", EditorArea::Screen},
    {"click", "Bkground_Color_Opation", EditorArea::Screen},
    // selectchanged
    {"selectchanged", "DPI_enable_check_", EditorArea::Mouse},
    {"selectchanged", "DPI_select_check_", EditorArea::Mouse},
    {"selectchanged", "polling_rate_option_", EditorArea::Mouse},
    {"selectchanged", "mouse_device_seting_option_", EditorArea::Mouse},
    {"selectchanged", "pointer_precision_check", EditorArea::Mouse},
    {"selectchanged", "scrolls_page_check", EditorArea::Mouse},
    {"selectchanged", "repeat_delay_check_", EditorArea::Keyboard},
    {"selectchanged", "winlockflag_option", EditorArea::Keyboard},
    {"selectchanged", "wflag_option", EditorArea::Keyboard},
    {"selectchanged", "6flag_option", EditorArea::Keyboard},
    {"selectchanged", "shoot_gun_op_", EditorArea::Recoil},
    {"selectchanged", "bullet_op_", EditorArea::Recoil},
    {"selectchanged", "bullet_x_check", EditorArea::Recoil},
    {"selectchanged", "bullet_y_check", EditorArea::Recoil},
    {"selectchanged", "magic_option_", EditorArea::Headset},
    {"selectchanged", "6533_eq_option_", EditorArea::Headset},
    {"selectchanged", "magic_enable_option", EditorArea::Headset},
    {"selectchanged", "6533_MicIn_option", EditorArea::Headset},
    {"selectchanged", "6533_MicMoniter_option", EditorArea::Headset},
    {"selectchanged", "key_ComBox_check_", EditorArea::KeyAssignment},
    {"selectchanged", "frame_option_", EditorArea::Screen},
    {"selectchanged", "deng_FXL_check", EditorArea::Lighting},
    {"selectchanged", "deng_FXR_check", EditorArea::Lighting},
    {"selectchanged", "deng_7color_check", EditorArea::Lighting},
    {"selectchanged", "deng_7audiocolor_check", EditorArea::AudioLighting},
    {"selectchanged", "audio_BkColor_check", EditorArea::AudioLighting},
    {"selectchanged", "audio_FgColor_check", EditorArea::AudioLighting},
    // valuechanged
    {"valuechanged", "DPI_slider_", EditorArea::Mouse},
    {"valuechanged", "pointer_speed_slider", EditorArea::Mouse},
    {"valuechanged", "scroll_speed_slider", EditorArea::Mouse},
    {"valuechanged", "double_click_slider", EditorArea::Mouse},
    {"valuechanged", "6533_eq_hz_slider_", EditorArea::Headset},
    {"valuechanged", "6533_MicIn_slider", EditorArea::Headset},
    {"valuechanged", "6533_MicMoniter_slider", EditorArea::Headset},
    {"valuechanged", "repeat_rate_slider", EditorArea::Keyboard},
    {"valuechanged", "deng_light_slider", EditorArea::Lighting},
    {"valuechanged", "deng_speed_slider", EditorArea::Lighting},
    {"valuechanged", "R_light_slider", EditorArea::AudioLighting},
    {"valuechanged", "G_light_slider", EditorArea::AudioLighting},
    {"valuechanged", "B_light_slider", EditorArea::AudioLighting},
    // movevaluechanged
    {"movevaluechanged", "DPI_slider_", EditorArea::Mouse},
    // itemselect
    {"itemselect", "light_combo_modeSelect", EditorArea::Lighting},
    {"itemselect", "light_combo_custommodeSelect", EditorArea::Lighting},
    {"itemselect", "light_combo_ZZCCmodeSelect", EditorArea::Lighting},
    {"itemselect", "light_combo_audiomodeSelect", EditorArea::AudioLighting},
    {"itemselect", "keyset_function_combo", EditorArea::KeyAssignment},
    {"itemselect", "keyset_macro_over_combo", EditorArea::KeyAssignment},
    {"itemselect", "keyset_mousekey_combo", EditorArea::KeyAssignment},
    {"itemselect", "keyset_mouseswing_combo", EditorArea::KeyAssignment},
    {"itemselect", "keyset_mousewheel_combo", EditorArea::KeyAssignment},
    {"itemselect", "keyset_mousedpi_combo", EditorArea::KeyAssignment},
    {"itemselect", "keyset_media_combo", EditorArea::KeyAssignment},
    {"itemselect", "keyset_system_combo", EditorArea::KeyAssignment},
    {"itemselect", "keyset_macro_combo", EditorArea::KeyAssignment},
    {"itemselect", "keyset_gunkey_combo", EditorArea::KeyAssignment},
    {"itemselect", "keyset_combokey_combo", EditorArea::KeyAssignment},
    {"itemselect", "macro_name_list", EditorArea::MacroEditor},
    {"itemselect", "custom_eq_name_combo", EditorArea::Headset},
    {"itemselect", "Screen_tool_combo_Select", EditorArea::Screen},
    {"itemselect", "Pixel_size_combo_Select", EditorArea::Screen},
    {"itemselect", "screen_mode_combo_Select", EditorArea::Screen},
    // killfocus
    {"killfocus", "DPI_edit_", EditorArea::Mouse},
    {"killfocus", "deng_edit_R", EditorArea::Lighting},
    {"killfocus", "deng_edit_G", EditorArea::Lighting},
    {"killfocus", "deng_edit_B", EditorArea::Lighting},
    {"killfocus", "frame_interval_time_edit", EditorArea::Screen},
    {"killfocus", "deng_audioedit_R", EditorArea::AudioLighting},
    {"killfocus", "deng_audioedit_G", EditorArea::AudioLighting},
    {"killfocus", "deng_audioedit_B", EditorArea::AudioLighting},
    {"killfocus", "keyset_keyboard_text_edit", EditorArea::MacroRecording},
    {"killfocus", "bullet_x_eidt", EditorArea::Recoil},
    {"killfocus", "bullet_y_eidt", EditorArea::Recoil},
    {"killfocus", "bullet_delay_eidt", EditorArea::Recoil},
    {"killfocus", "macro_delay", EditorArea::MacroFiles},
    {"killfocus", "keyset_mouseswing_num_edit", EditorArea::KeyAssignment},
    {"killfocus", "keyset_mouseswing_delay_edit", EditorArea::KeyAssignment},
    {"killfocus", "keyset_mouseswing_speed_edit", EditorArea::KeyAssignment},
    {"killfocus", "keyset_mousewheel_num_edit", EditorArea::KeyAssignment},
    {"killfocus", "keyset_mousewheel_delay_edit", EditorArea::KeyAssignment},
    {"killfocus", "keyset_mousewheel_speed_edit", EditorArea::KeyAssignment},
    {"killfocus", "keyset_mousefire_interval_edit", EditorArea::KeyAssignment},
    {"killfocus", "keyset_mousefire_num_edit", EditorArea::KeyAssignment},
    {"killfocus", "keyset_macro_cycle_edit", EditorArea::KeyAssignment},
    // the rest
    {"colorchanged", "deng_Color_Pallet", EditorArea::Lighting},
    {"colorchanged", "deng_audioColor_Pallet", EditorArea::AudioLighting},
    {"click_select_end", "mouse_device_key_light", EditorArea::Mouse},
    {"itemactivate", "macro_action", EditorArea::MacroEditor},
    {"setfocus", "keyset_keyboard_text_edit", EditorArea::MacroRecording},
};

bool isFamilyPrefix(const char* name)
{
    const std::string_view text(name);
    return !text.empty() && text.back() == '_';
}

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
    if (QWidget* caption = ui::findControl(m_root, QStringLiteral("caption")))
        ui::CaptionDrag::enable(caption);
    // The user must never take simulated devices for real ones.
    for (const char* name : {"simulation_note", "simulation_badge"})
        if (QWidget* note = ui::findControl(m_root, QLatin1String(name)))
            note->setVisible(options.simulated);

    DeviceManagerOptions managerOptions;
    managerOptions.userDataFolder = UserDataFolder();
    managerOptions.discoveryInterval = options.discoveryInterval;
    m_devices = std::make_unique<DeviceManager>(backend, *m_dispatcher, *m_timerService, managerOptions);
    m_deviceList = new ui::DeviceListView(skin, *m_devices, m_root);
    m_devices->setListObserver(m_deviceList);
    connect(m_deviceList, &ui::DeviceListView::activation, this, &CMainWnd::activate);
    connect(m_deviceList, &ui::DeviceListView::currentDeviceGone, this, [this] { closeChildWindows(); });

    m_announcer = std::make_unique<LightingAnnouncer>([this](int wParam, int lParam) {
        if (wParam == 1 && m_awake)
            setControlLight(lParam != 0, false);
    });

    buildRoutes();
    m_router = new ui::NotificationRouter(this, [this](const Notification& n) { onNotification(n); });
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

bool CMainWnd::trayAvailable() const
{
    return m_tray && QSystemTrayIcon::isSystemTrayAvailable();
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

void CMainWnd::buildRoutes()
{
    using ui::notify::kClick;
    auto& r = m_routes;
    r.onAny(ui::notify::kWindowInit, [this](const Notification&) { windowInit(); });
    r.on(ui::notify::kWindowSize, QStringLiteral("root"), [this](const Notification&) {
        if (m_displayChanged) {
            m_displayChanged = false;
            ApplyWindowDpi();
        }
    });

    // Caption and window.
    r.on(kClick, QStringLiteral("closebtn"), [this](const Notification&) { hideToTray(); });
    r.on(kClick, QStringLiteral("nodevice_ok_btn"), [this](const Notification&) { hide(); });
    r.on(kClick, QStringLiteral("control_light_status"),
         [this](const Notification&) { setControlLight(!m_controlLight, true); });
    r.on(kClick, QStringLiteral("minbtn"), [this](const Notification&) { showMinimized(); });
    r.on(kClick, QStringLiteral("maxbtn"), [this](const Notification&) { showMaximized(); });
    r.on(kClick, QStringLiteral("restorebtn"), [this](const Notification&) { showNormal(); });
    r.on(kClick, QStringLiteral("skinbtn"), [this](const Notification& n) { editor(EditorArea::Settings, n); });
    r.on(kClick, QStringLiteral("setbtn"), [this](const Notification& n) { editor(EditorArea::Settings, n); });

    // Device list and pages.
    r.onNumbered(kClick, QStringLiteral("key_"), [this](const Notification& n, int key) { onKeyClick(n, key); });
    r.on(kClick, QStringLiteral("default_btn"), [this](const Notification&) { onRestoreDefaults(); });
    r.on(kClick, QStringLiteral("device_select_prev"), [this](const Notification&) { selectNeighbour(-1); });
    r.on(kClick, QStringLiteral("device_select_next"), [this](const Notification&) { selectNeighbour(1); });
    r.on(kClick, QStringLiteral("device_select"), [this](const Notification& n) { onDeviceSelect(n); });
    r.on(ui::notify::kSelectChanged, QStringLiteral("device_select"),
         [this](const Notification& n) { onDeviceSelect(n); });
    r.on(ui::notify::kSelectChanged, QStringLiteral("synchro_device_select"),
         [this](const Notification& n) { onSynchroSelect(n); });
    const auto& tabs = ui::DevicePageView::operationTabNames();
    for (int k = 1; k <= static_cast<int>(tabs.size()); ++k)
        r.on(ui::notify::kSelectChanged, QLatin1String(tabs[k - 1]), [this, k](const Notification&) {
            onOperationTab(k);
        });
    r.onNumbered(ui::notify::kMoveValueChanged, QStringLiteral("orbex_DPI_slider_"),
                 [this](const Notification&, int stage) { showOrbexDpi(stage); });
    r.onNumbered(ui::notify::kKillFocus, QStringLiteral("orbex_DPI_edit_"),
                 [this](const Notification&, int stage) { clampOrbexDpiEdit(stage); });
    r.on(ui::notify::kItemSelect, QStringLiteral("device_profile_combo"),
         [this](const Notification&) { m_timers->set(kTimerProfileSwitch, kProfileSwitchDelay, TimerRepeat::Once); });
    r.on(QStringLiteral("click_select_end"), QStringLiteral("device_key_light"), [](const Notification&) {});

    // Everything an editor owns.
    for (const EditorRoute& route : kEditorRoutes) {
        const QString type = QLatin1String(route.type);
        const QString name = QLatin1String(route.name);
        const EditorArea area = route.area;
        if (isFamilyPrefix(route.name))
            r.onNumbered(type, name, [this, area](const Notification& n, int number) { editor(area, n, number); });
        else
            r.on(type, name, [this, area](const Notification& n) { editor(area, n); });
    }
}

// ---------------------------------------------------------------------------
// Start, tray and showing

void CMainWnd::windowInit()
{
    if (m_devices->items().empty()) {
        m_devices->Start();
        m_announcer->announce(true);
    }
    m_timers->set(kTimerApplyDpi, kDpiDelay, TimerRepeat::Once);
    // A window hidden into a notification area that does not exist could
    // never be reached again, so it stays up when there is none.
    if (m_options.startHidden && trayAvailable())
        QTimer::singleShot(0, this, [this] { hideToTray(); });
}

void CMainWnd::buildTray()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_tray = new QSystemTrayIcon(QIcon(ui::SkinPixmap(QStringLiteral("images/tray.svg"))), this);
    m_tray->setToolTip(QStringLiteral("Vantorix"));
    m_trayMenu = new QMenu(this);
    m_trayMenu->setObjectName(QStringLiteral("tray_menu"));
    // The menu's items are the buttons of the menu layout, in their order.
    if (QWidget* layout = m_skin.loadLayout(QString::fromLatin1(kMenuLayoutFile), nullptr)) {
        for (QAbstractButton* button : layout->findChildren<QAbstractButton*>()) {
            const QString name = button->objectName();
            QAction* action = m_trayMenu->addAction(button->icon(), button->text());
            action->setObjectName(name);
            connect(action, &QAction::triggered, this, [this, name] { runMenuItem(name); });
        }
        delete layout;
    }
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            toggleFromTray();
        else if (reason == QSystemTrayIcon::Context)
            m_timers->set(kTimerTrayMenu, kTrayMenuDelay, TimerRepeat::Once);
    });
    m_tray->show();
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
    if (!trayAvailable()) {
        // Nowhere to come back from: keep the window within reach.
        showMinimized();
        return;
    }
    hide();
    setDevicesWindowHidden(true);
}

void CMainWnd::showFromTray()
{
    ApplyWindowDpi();
    showNormal();
    raise();
    activateWindow();
    setDevicesWindowHidden(false);
}

void CMainWnd::activate()
{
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

void CMainWnd::closeEvent(QCloseEvent* event)
{
    // The window manager's close button hides the window like ours does;
    // only the menu's "exit" ends the program.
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
    if (!m_devices)
        return;
    debugLine("退出测试");
    m_timers->killAll();
    m_devices->setListObserver(nullptr);
    m_devices->Stop();
    m_shutDown = true;
    if (m_tray)
        m_tray->hide();
}

void CMainWnd::onTimer(int id)
{
    switch (id) {
    case kTimerApplyDpi:
        ApplyWindowDpi();
        update();
        break;
    case kTimerTrayMenu:
        if (m_trayMenu) {
            m_trayMenu->close();
            m_trayMenu->popup(QCursor::pos());
        }
        break;
    case kTimerProfileSwitch:
        editor(EditorArea::Profiles,
               Notification{QString::fromLatin1(ui::notify::kItemSelect), QStringLiteral("device_profile_combo")});
        break;
    default:
        break;
    }
}

void CMainWnd::ApplyWindowDpi()
{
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
    ui::CentreOn(this, nullptr);
    if (!wasShown && isVisible() && trayAvailable())
        hide();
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
        status->setText(QString::fromUtf8(m_controlLight ? kControllingText : kNotControllingText));
}

void CMainWnd::setAwake(bool awake)
{
    m_awake = awake;
    for (CQuillonUSBDevice* device : m_devices->devices())
        device->setControlLight(awake && m_controlLight);
}

// ---------------------------------------------------------------------------
// Handlers of this window

void CMainWnd::onDeviceSelect(const Notification& notification)
{
    const int item = m_deviceList->itemOfControl(notification.sender);
    if (item >= 0)
        m_devices->SelectItem(item);
}

void CMainWnd::onSynchroSelect(const Notification& notification)
{
    const int item = m_deviceList->itemOfControl(notification.sender);
    auto* box = qobject_cast<QAbstractButton*>(notification.sender);
    if (item >= 0 && box)
        m_devices->SetSynchroChecked(item, box->isChecked());
}

void CMainWnd::selectNeighbour(int step)
{
    const auto& items = m_devices->items();
    const int count = static_cast<int>(items.size());
    int current = -1;
    for (int i = 0; i < count; ++i)
        if (items[i].shown && items[i].selected)
            current = i;
    for (int i = 1; i < count && current >= 0; ++i) {
        const int candidate = ((current + step * i) % count + count) % count;
        if (items[candidate].shown) {
            m_devices->SelectItem(candidate);
            return;
        }
    }
}

void CMainWnd::onOperationTab(int tab)
{
    CQuillonUSBDevice* device = m_devices->CurrentDevice();
    if (!device)
        return;
    device->UpdateTip(tab);
    if (ui::DevicePageView* page = m_deviceList->pageOf(device))
        page->selectOperationTab(tab);
    editor(EditorArea::Profiles, Notification{QString::fromLatin1(ui::notify::kSelectChanged),
                                              QStringLiteral("operation_tab")},
           tab);
    if (tab == 9)
        editor(EditorArea::Screen, Notification{QString::fromLatin1(ui::notify::kSelectChanged),
                                                QStringLiteral("screen_Op_tab")},
               tab);
}

void CMainWnd::onKeyClick(const Notification& notification, int key)
{
    CQuillonUSBDevice* device = m_devices->CurrentDevice();
    if (!device)
        return;
    const int page = device->GetFunctionPage();
    if (page == kKeyPage)
        editor(EditorArea::KeyAssignment, notification, key);
    else if (page == kLightingPage && device->kind() == DeviceKind::Keyboard)
        editor(EditorArea::Lighting, notification, key);
}

void CMainWnd::onRestoreDefaults()
{
    CQuillonUSBDevice* device = m_devices->CurrentDevice();
    if (!device)
        return;
    if (ui::ShowMessageBox(this, QStringLiteral("message_text_22"), ui::MessageButtons::Question, m_windowDpi) != 1)
        return;
    device->RestoreDefaults();
    device->WriteDeviceSettings(0, 0, 1, 0, 0);
}

void CMainWnd::showOrbexDpi(int stage)
{
    auto* slider = ui::findControl<QAbstractSlider>(this, QStringLiteral("orbex_DPI_slider_%1").arg(stage));
    auto* edit = ui::findControl<QLineEdit>(this, QStringLiteral("orbex_DPI_edit_%1").arg(stage));
    if (slider && edit)
        edit->setText(QString::number(slider->value()));
}

void CMainWnd::clampOrbexDpiEdit(int stage)
{
    auto* edit = ui::findControl<QLineEdit>(this, QStringLiteral("orbex_DPI_edit_%1").arg(stage));
    if (!edit)
        return;
    const int value = std::clamp(edit->text().toInt(), kOrbexDpiMin, kOrbexDpiMax);
    edit->setText(QString::number(value));
    if (auto* slider = ui::findControl<QAbstractSlider>(this, QStringLiteral("orbex_DPI_slider_%1").arg(stage))) {
        const QSignalBlocker quiet(slider);
        slider->setValue(value);
    }
}

} // namespace vantorix::app
