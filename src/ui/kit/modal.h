#pragma once

#include <optional>

#include <QPointer>

class QDialog;
class QWidget;

namespace vantorix::ui {

// Places the window in the middle of the owner's window, or of its own
// screen when there is no owner.
void CentreOn(QWidget* window, QWidget* owner);

// Runs the dialog modally, centred on its owner (its parent window), and
// returns its result: what the dialog passed to done().
int RunModal(QDialog& dialog);

// A child window that exists at most once: while one dialog runs in the
// slot, asking for another is refused.
class ModalSlot {
public:
    // The dialog's result, or nothing when another dialog still runs here.
    std::optional<int> run(QDialog& dialog);

    bool isOpen() const { return !m_current.isNull(); }
    QDialog* current() const { return m_current; }

private:
    QPointer<QDialog> m_current;
};

} // namespace vantorix::ui
