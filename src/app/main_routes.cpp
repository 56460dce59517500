/*
 * Builds the window's notification routes, each pairing a notification type and a control name,
 * exact or a numbered family, with a handler. Caption and window controls call window methods
 * directly, while device list and tab notifications go to the handlers in main_handlers.cpp. The
 * bindings for the device pages, audio lighting and the profile bar are created here. The Lighting
 * and KeyAssignment editor areas get handlers that react only to key clicks. Last, every entry of
 * kEditorRoutes is passed to editor() with its area, with family prefixes registered as numbered
 * routes so the number after the prefix reaches the editor.
 */
#include "main_wnd.h"

#include <string_view>

#include "app/audio_lighting_binding.h"
#include "app/device_pages_binding.h"
#include "app/profile_bar_binding.h"
#include "app/skin_binding.h"
#include "ui/kit/notification_router.h"
#include "ui/pages/device_page_view.h"
#include "ui/pages/key_set_control_ui.h"

namespace vantorix::app {
namespace {

using ui::Notification;

// Controls whose notification belongs to one editor, by type.
struct EditorRoute {
    // The notification type as the router matches it, such as "click" or "killfocus".
    const char* type;
    // For a family, a control named prefix plus a number matches, and editor() receives that
    // number; any other name must match exactly.
    const char* name; // a family prefix ends in "_"
    // The editor that receives the notification.
    EditorArea area;
};

// The same name may appear under several types, such as DPI_slider_ under valuechanged and
// movevaluechanged, or keyset_keyboard_text_edit under killfocus and setfocus. Each pair is
// registered on its own. Names must be written exactly as the controls are named, since a name
// that differs matches nothing.
constexpr EditorRoute kEditorRoutes[] = {
    // click
    {"click", "color_option_", EditorArea::Lighting},
    {"click", "audiocolor_option_", EditorArea::AudioLighting},
    {"click", "windowdeviceset_", EditorArea::Mouse},
    {"click", "DPI_color_option_", EditorArea::Mouse},
    {"click", "reset_repeat_btn", EditorArea::Keyboard},
    {"click", "device_add_btn", EditorArea::Profiles},
    {"click", "device_sub_btn", EditorArea::Profiles},
    {"click", "device_undo_btn", EditorArea::Profiles},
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
    {"itemselect", "device_profile_combo", EditorArea::Profiles},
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

// True only for a non-empty name ending in '_': "color_option_" is a family, while "closebtn" and
// an empty name are not.
bool isFamilyPrefix(const char* name)
{
    const std::string_view text(name);
    return !text.empty() && text.back() == '_';
}

} // namespace

void CMainWnd::buildRoutes()
{
    using ui::notify::kClick;
    // Every route below is added to the window's one router.
    auto& r = m_routes;
    // Window initialisation is taken whatever control sends it.
    r.onAny(ui::notify::kWindowInit, [this](const Notification&) { windowInit(); });
    // Window DPI is reapplied only on the first size notification from the root after a display
    // change.
    r.on(ui::notify::kWindowSize, QStringLiteral("root"), [this](const Notification&) {
        if (m_displayChanged) {
            // The flag is cleared before ApplyWindowDpi runs, so a size notification raised while
            // it runs does not apply the DPI a second time.
            m_displayChanged = false;
            ApplyWindowDpi();
        }
    });

    // Caption and window.
    r.on(kClick, QStringLiteral("closebtn"), [this](const Notification&) { closeButton(); });
    // Acknowledging the no-device notice hides the window to the tray.
    r.on(kClick, QStringLiteral("nodevice_ok_btn"), [this](const Notification&) { hideToTray(); });
    // Each click flips the lighting control state from its current value.
    r.on(kClick, QStringLiteral("control_light_status"),
         [this](const Notification&) { setControlLight(!m_controlLight, true); });
    r.on(kClick, QStringLiteral("minbtn"), [this](const Notification&) { showMinimized(); });
    r.on(kClick, QStringLiteral("maxbtn"), [this](const Notification&) { showMaximized(); });
    r.on(kClick, QStringLiteral("restorebtn"), [this](const Notification&) { showNormal(); });
    r.on(kClick, QStringLiteral("skinbtn"), [this](const Notification&) { m_skins->openSkinFrame(); });
    // The settings button's notification goes to the Settings editor unchanged.
    r.on(kClick, QStringLiteral("setbtn"), [this](const Notification& n) { editor(EditorArea::Settings, n); });

    // Device list and pages.
    r.onNumbered(kClick, QStringLiteral("key_"), [this](const Notification& n, int key) { onKeyClick(n, key); });
    // Restoring defaults is sent on as a device_reset_btn click to the profile bar, so both
    // buttons take the same path.
    r.on(kClick, QStringLiteral("default_btn"), [this](const Notification&) { onRestoreDefaults(); });
    // Previous and next step one shown row backwards or forwards, wrapping at the ends.
    r.on(kClick, QStringLiteral("device_select_prev"), [this](const Notification&) { selectNeighbour(-1); });
    r.on(kClick, QStringLiteral("device_select_next"), [this](const Notification&) { selectNeighbour(1); });
    // A device row can be picked either by a click or by a selection change, and both lead to the
    // same handler.
    r.on(kClick, QStringLiteral("device_select"), [this](const Notification& n) { onDeviceSelect(n); });
    r.on(ui::notify::kSelectChanged, QStringLiteral("device_select"),
         [this](const Notification& n) { onDeviceSelect(n); });
    r.on(ui::notify::kSelectChanged, QStringLiteral("synchro_device_select"),
         [this](const Notification& n) { onSynchroSelect(n); });
    // Tab numbers start at 1: the name at index k - 1 gets k, which onOperationTab takes as the
    // FunctionPage value. The first name gives 1.
    const auto& tabs = ui::DevicePageView::operationTabNames();
    for (int k = 1; k <= static_cast<int>(tabs.size()); ++k)
        r.on(ui::notify::kSelectChanged, QLatin1String(tabs[k - 1]), [this, k](const Notification&) {
            onOperationTab(k);
        });
    // While an Orbex slider is dragged, its edit box shows the live value. When the edit box loses
    // focus, its text is clamped and written back to the slider.
    r.onNumbered(ui::notify::kMoveValueChanged, QStringLiteral("orbex_DPI_slider_"),
                 [this](const Notification&, int stage) { showOrbexDpi(stage); });
    r.onNumbered(ui::notify::kKillFocus, QStringLiteral("orbex_DPI_edit_"),
                 [this](const Notification&, int stage) { clampOrbexDpiEdit(stage); });
    r.on(QStringLiteral("click_select_end"), QStringLiteral("device_key_light"), [](const Notification&) {});

    // The device pages' panels: the lighting panel takes its own controls'
    // input, so what reaches the lighting area here is only a key clicked
    // on a keyboard's lighting page (onKeyClick).
    auto* pages = new DevicePagesBinding(*this, *m_devices, *m_deviceList);
    // The audio lighting binding is kept in m_audio; the other two bindings are not kept in a
    // member here.
    m_audio = new AudioLightingBinding(*this, *m_devices, {});
    new ProfileBarBinding(*this, *m_devices, *m_deviceList, m_skin);
    // Of the notifications given to the Lighting area, only those from a key_ control act here.
    // The key number goes to the current page, and nothing happens when no page is shown.
    setEditorHandler(EditorArea::Lighting, [pages](const Notification& n, int key) {
        if (n.senderName.startsWith(QLatin1String("key_")))
            if (ui::DevicePageView* page = pages->currentPage())
                page->lightKeyClicked(key);
    });
    // A key picked on a key page; the key editor takes its own controls' input.
    setEditorHandler(EditorArea::KeyAssignment, [pages](const Notification& n, int key) {
        // Only a sender named exactly key_<key> selects the key. A numbered key_ComBox_check_3
        // with number 3 fails the test, because its name is not key_3.
        if (n.senderName == QStringLiteral("key_%1").arg(key))
            if (ui::DevicePageView* page = pages->currentPage(); page && page->keySetControl())
                page->keySetControl()->SelectKey(key);
    });

    // Everything an editor owns.
    for (const EditorRoute& route : kEditorRoutes) {
        // Copied into QStrings here, with the area captured by value, so each lambda holds its own
        // type and area.
        const QString type = QLatin1String(route.type);
        const QString name = QLatin1String(route.name);
        const EditorArea area = route.area;
        // A family becomes a numbered route, whose handler passes the number on to editor(); any
        // other name becomes an exact route with no number.
        if (isFamilyPrefix(route.name))
            r.onNumbered(type, name, [this, area](const Notification& n, int number) { editor(area, n, number); });
        else
            r.on(type, name, [this, area](const Notification& n) { editor(area, n); });
    }
}

} // namespace vantorix::app
