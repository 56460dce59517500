#pragma once

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QWidget;

namespace vantorix::ui {

// Keeps a frameless window's caption buttons "maxbtn" and "restorebtn" in
// step with its state: the maximised window offers "restorebtn", any other
// "maxbtn". Owned by the window.
class MaximiseButtons : public QObject {
public:
    // Finds the two buttons below `window` (either may be missing).
    static void follow(QWidget* window);

    // Maximises a normal window and restores a maximised one, as a double
    // click on a caption does.
    static void toggle(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit MaximiseButtons(QWidget* window);
    void show();

    QWidget* m_window;
    QPointer<QAbstractButton> m_maxButton;
    QPointer<QAbstractButton> m_restoreButton;
};

} // namespace vantorix::ui
