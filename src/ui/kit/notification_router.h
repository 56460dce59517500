#pragma once

#include <functional>

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include "notification.h"

class QAbstractButton;
class QAbstractItemView;
class QAbstractSlider;
class QComboBox;
class QLineEdit;

namespace vantorix::ui {

// Turns what the user does with the controls of one window into
// notifications for the window's handler.
//
// Only user actions notify: a click, a toggle by the user, a slider moved or
// stepped by the user, a combo entry picked, a text typed. A value shown by
// the program (setValue, setChecked, setCurrentIndex, setText) raises
// nothing. Item views are the exception, as list controls always were: their
// selection notifies unless the view's signals are blocked (QSignalBlocker on
// the view).
//
// Controls are known by their object names; a widget without a name (or with
// one of Qt's internal "qt_" names) raises nothing, except through the
// notification signal of our own controls. Widgets added to an attached tree
// later are picked up when they are first shown (polished), or by attach().
// Widgets of another window (a child dialog, a menu) are left to that
// window's own router.
class NotificationRouter : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const Notification&)>;

    // "windowinit" (first show) and "windowsize" (each resize) are raised for
    // the window, with the first attached root as sender.
    NotificationRouter(QWidget* window, Handler handler);

    // Connects the widget and everything below it. Attaching twice is harmless.
    void attach(QWidget* root);

    // Delivers nothing more. A window calls it first thing in its destructor:
    // tearing the widgets down moves the focus, and the handler must not run
    // on a half-destroyed window.
    void stop() { m_handler = nullptr; }

    // Raises a notification of the window's own (or a control's) by hand.
    void raise(const QString& type, QObject* sender, qint64 wParam = 0, qint64 lParam = 0);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    void onControlNotification(const QString& type, qint64 wParam, qint64 lParam);

private:
    bool isOwnWindowWidget(const QWidget* widget) const;
    void attachOne(QWidget* widget);
    void connectButton(QAbstractButton* button);
    void connectSlider(QAbstractSlider* slider);
    void connectCombo(QComboBox* combo);
    void connectLineEdit(QLineEdit* edit);
    void connectItemView(QAbstractItemView* view);
    void connectOwnSignal(QWidget* widget);
    QObject* windowSender() const;

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_root;
    Handler m_handler;
    QSet<const QObject*> m_attached;
    bool m_windowInitSent = false;

    // The button the user is pressing and whether it was checked before, so
    // that its click can tell a user toggle from a programmatic one.
    QPointer<QAbstractButton> m_pressed;
    bool m_pressedWasChecked = false;

    // The notification a slider's coming value change stands for.
    QHash<const QObject*, const char*> m_sliderPending;
};

} // namespace vantorix::ui
