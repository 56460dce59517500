#include "modal.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace vantorix::ui {

void CentreOn(QWidget* window, QWidget* owner)
{
    QRect area;
    if (owner && owner->window()->isVisible()) {
        area = owner->window()->frameGeometry();
    } else {
        // The window's own screen: on a desk of several monitors it stays
        // on the one it was moved to.
        QScreen* screen = owner ? owner->screen() : window->screen();
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (!screen)
            return;
        area = screen->availableGeometry();
    }
    QRect frame = window->frameGeometry();
    frame.moveCenter(area.center());
    window->move(frame.topLeft());
}

int RunModal(QDialog& dialog)
{
    CentreOn(&dialog, dialog.parentWidget());
    return dialog.exec();
}

std::optional<int> ModalSlot::run(QDialog& dialog)
{
    if (m_current)
        return std::nullopt;
    m_current = &dialog;
    const int result = RunModal(dialog);
    m_current = nullptr;
    return result;
}

} // namespace vantorix::ui
