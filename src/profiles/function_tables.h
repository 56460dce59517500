/*
 * Compile-time tables that map the editor's combo lists to KeyName rows, each built through the
 * key_rows helpers. Row order is the combo's item order, so inserting, removing or reordering a
 * row shifts every later item's meaning. The array sizes are fixed, so adding a row also means
 * raising the count in the array's type. The same name strings appear in both CombinationKeyTable
 * and ShortcutTable, with different kinds (KeyboardKey and Shortcut), so only the kind tells the
 * two apart. Functions that need no table are given only as name constants at the end.
 */
#pragma once

#include <array>
#include <string_view>

#include "key_tables.h"

namespace vantorix {

// The editor's function lists, one row per combo item in item order.

// "keyset_mousekey_combo".
inline constexpr std::array<KeyName, 5> MouseButtonTable{{
    key_rows::row(KeyKind::MouseButton, 0x01, 0, "mouse_key_left"),
    key_rows::row(KeyKind::MouseButton, 0x04, 0, "mouse_key_middle"),
    key_rows::row(KeyKind::MouseButton, 0x02, 0, "mouse_key_right"),
    key_rows::row(KeyKind::MouseButton, 0x10, 0, "mouse_key_forward"),
    key_rows::row(KeyKind::MouseButton, 0x08, 0, "mouse_key_back"),
}};

// "keyset_mousedpi_combo".
inline constexpr std::array<KeyName, 3> DpiActionTable{{
    key_rows::row(KeyKind::Dpi, 1, 0, "mouse_key_DPI_add"),
    key_rows::row(KeyKind::Dpi, 2, 0, "mouse_key_DPI_sub"),
    key_rows::row(KeyKind::Dpi, 3, 0, "mouse_key_DPI_loop"),
}};

// "keyset_system_combo".
inline constexpr std::array<KeyName, 3> SystemTable{{
    key_rows::system(0x01, "system_power"),
    key_rows::system(0x02, "system_sleep"),
    key_rows::system(0x04, "system_wake_up"),
}};

// "keyset_media_combo".
inline constexpr std::array<KeyName, 18> MediaTable{{
    key_rows::consumer(0x0183, "media_text"),
    key_rows::consumer(0x00CD, "media_play"),
    key_rows::consumer(0x00B7, "media_stop"),
    key_rows::consumer(0x00B6, "media_prev"),
    key_rows::consumer(0x00B5, "media_next"),
    key_rows::consumer(0x00EA, "media_vol_sub"),
    key_rows::consumer(0x00E9, "media_vol_add"),
    key_rows::consumer(0x00E2, "media_mute"),
    key_rows::consumer(0x0223, "web_text"),
    key_rows::consumer(0x0227, "web_refresh"),
    key_rows::consumer(0x0226, "wed_stop"),
    key_rows::consumer(0x0224, "wed_back"),
    key_rows::consumer(0x0225, "wed_forward"),
    key_rows::consumer(0x022A, "wed_favorite"),
    key_rows::consumer(0x0221, "web_search"),
    key_rows::consumer(0x0194, "media_mypc"),
    key_rows::consumer(0x0192, "media_calc"),
    key_rows::consumer(0x018A, "media_mail"),
}};

namespace key_rows {

// Right Ctrl with a letter or sign: the combination-key presets.
constexpr KeyName rightCtrlWith(std::uint8_t usage, std::string_view name)
{
    // Each combination preset is a KeyboardKey row. kRightCtrlBit goes in the argument slot where
    // the other tables pass a button bit or an action number. The letter's usage goes in the slot
    // that ShortcutTable calls the second code. Every entry of CombinationKeyTable therefore
    // differs from the others only in that usage and in its name.
    return row(KeyKind::KeyboardKey, kRightCtrlBit, usage, name);
}

} // namespace key_rows

// "keyset_combokey_combo".
inline constexpr std::array<KeyName, 11> CombinationKeyTable{{
    key_rows::rightCtrlWith(0x12, "custem_open"),       // O
    key_rows::rightCtrlWith(0x11, "custem_new"),        // N
    key_rows::rightCtrlWith(0x1D, "custem_undo"),       // Z
    key_rows::rightCtrlWith(0x16, "custem_save"),       // S
    key_rows::rightCtrlWith(0x06, "custem_copy"),       // C
    key_rows::rightCtrlWith(0x1B, "custem_cut"),        // X
    key_rows::rightCtrlWith(0x19, "custem_paste"),      // V
    key_rows::rightCtrlWith(0x09, "custem_find"),       // F
    key_rows::rightCtrlWith(0x04, "custem_select_all"), // A
    key_rows::rightCtrlWith(0x2D, "custem_narrow"),     // -
    key_rows::rightCtrlWith(0x2E, "custem_magnify"),    // =
}};

// The device's own shortcut keys, by second code.
inline constexpr std::array<KeyName, 9> ShortcutTable{{
    key_rows::row(KeyKind::Shortcut, 0, 0, "custem_cut"),
    key_rows::row(KeyKind::Shortcut, 0, 1, "custem_copy"),
    key_rows::row(KeyKind::Shortcut, 0, 2, "custem_paste"),
    key_rows::row(KeyKind::Shortcut, 0, 3, "custem_undo"),
    key_rows::row(KeyKind::Shortcut, 0, 4, "custem_select_all"),
    key_rows::row(KeyKind::Shortcut, 0, 5, "custem_find"),
    key_rows::row(KeyKind::Shortcut, 0, 6, "custem_new"),
    key_rows::row(KeyKind::Shortcut, 0, 7, "custem_save"),
    key_rows::row(KeyKind::Shortcut, 0, 8, "custem_open"),
}};

// Names of single functions that have no table of their own.
inline constexpr std::string_view kDpiShiftName = "mouse_key_DPI_shift";
// These names stand alone, with no code value beside them, so code that matches one must supply
// the kind and codes itself.
inline constexpr std::string_view kShowWindowName = "show_window";
// Kept as a separate constant from kFireKeyName; neither shares a name string with any table row.
inline constexpr std::string_view kSmartKeyName = "mouse_key_smart_key";
inline constexpr std::string_view kFireKeyName = "mouse_key_fire_key";
// A key that sends nothing.
inline constexpr std::string_view kClosedKeyName = "close_text";
// Swing and wheel by direction (bit 7 of the second code): left, right; up, down.
inline constexpr std::array<std::string_view, 2> kSwingNames{"mouse_key_left_Swing", "mouse_key_right_Swing"};
// Two-element arrays, so a direction that is a single bit picks its name by index with no range
// check needed. Swing and wheel keep separate arrays because one direction bit selects from either
// list.
inline constexpr std::array<std::string_view, 2> kWheelNames{"mouse_key_up_Swing", "mouse_key_down_Swing"};
// Gun keys 0-3.
inline constexpr std::array<std::string_view, 4> kGunKeyNames{"gun_1_txt", "gun_2_txt", "gun_3_txt", "gun_4_txt"};

} // namespace vantorix
