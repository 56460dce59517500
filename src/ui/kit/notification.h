#pragma once

#include <QObject>
#include <QString>

namespace vantorix::ui {

// One control notification as the window's handlers see it. The sender is
// valid only while the notification is being handled.
struct Notification {
    QString type;
    QString senderName;
    QObject* sender = nullptr;
    qint64 wParam = 0;
    qint64 lParam = 0;
};

// A control of our own raises its notifications through a signal with this
// signature; the router connects to it on any widget that declares it:
//     Q_SIGNAL void notification(const QString& type, qint64 wParam, qint64 lParam);
inline constexpr char kNotificationSignal[] = "notification(QString,qint64,qint64)";

// The notification types the window handlers are written against.
namespace notify {
inline constexpr char kClick[] = "click";
inline constexpr char kSelectChanged[] = "selectchanged";
inline constexpr char kItemSelect[] = "itemselect";
inline constexpr char kItemClick[] = "itemclick";
inline constexpr char kItemActivate[] = "itemactivate";
inline constexpr char kValueChanged[] = "valuechanged";
inline constexpr char kMoveValueChanged[] = "movevaluechanged"; // while a slider is dragged
inline constexpr char kKillFocus[] = "killfocus";
inline constexpr char kSetFocus[] = "setfocus";
inline constexpr char kWindowInit[] = "windowinit";
inline constexpr char kWindowSize[] = "windowsize";
inline constexpr char kColorChanged[] = "colorchanged";
inline constexpr char kMenu[] = "menu";
inline constexpr char kReturn[] = "return";
inline constexpr char kTextChanged[] = "textchanged";
inline constexpr char kTimer[] = "timer";
inline constexpr char kMouseEnter[] = "msenter";
inline constexpr char kMouseLeave[] = "msleave";
inline constexpr char kDoubleClick[] = "dbclick";
} // namespace notify

} // namespace vantorix::ui
