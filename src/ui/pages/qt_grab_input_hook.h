#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "macros/input_hook.h"

namespace vantorix::ui {

// The recorder's default input: while installed, the keyboard is grabbed
// by our window and every key and mouse button the program receives is
// reported (native scan codes turned into the hook's set-1 codes), so no
// privilege beyond our own window is needed. Keys are swallowed except the
// three lock keys; mouse buttons go on to the controls, so the stop button
// can still be clicked (a mouse grab would take that click from it).
class QtGrabInputHook final : public QObject, public InputHook {
    Q_OBJECT
public:
    // `window`: any widget of the window that grabs the keyboard.
    explicit QtGrabInputHook(QWidget* window);
    ~QtGrabInputHook() override;

    bool installKeyboard(KeyReceiver receiver) override;
    void uninstallKeyboard() override;
    void installMouse(MouseReceiver receiver) override;
    void uninstallMouse() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateFilter();

    QPointer<QWidget> m_window;
    KeyReceiver m_keys;
    MouseReceiver m_mouse;
    bool m_filtering = false;
};

} // namespace vantorix::ui
