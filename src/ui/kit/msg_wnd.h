#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>

#include "skin_dialog.h"
#include "text_resources.h"

namespace vantorix::ui {

// Which buttons a message box offers.
enum class MessageButtons : int {
    Notice = 0,   // confirm only
    Question = 1, // confirm and cancel
};

// The program's message box, built from the skin layout "msgwnd.ui" with the
// controls "MessageTitle", "MessageText", "confirm_btn", "cancel_btn" and
// "closebtn". Its result is 1 when "confirm_btn" closed it, 0 otherwise
// ("cancel_btn", "closebtn", Escape, the window manager's close).
class CMsgWnd : public SkinDialog {
    Q_OBJECT
public:
    static constexpr char kLayoutFile[] = "msgwnd.ui";
    static constexpr char kWindowName[] = "msgwnd";
    static constexpr char kDpiErrorLine[] = "MSG_WND DPI SET ERROR";

    explicit CMsgWnd(const Skin& skin, QWidget* owner = nullptr);

    // An empty title or text leaves the layout's.
    void setTitle(const QString& title);
    void setMessage(const QString& text, TextIs textIs);
    // Any other value than Notice or Question leaves both buttons as the
    // layout shows them.
    void setButtons(MessageButtons buttons);
    // 48, 72, 96, 120, 144, 168 or 192; anything else is taken as 96.
    void setDpi(int dpi) { SkinDialog::setDpi(dpi, kDpiErrorLine); }

    QLabel* titleLabel() const { return m_title; }
    QLabel* messageLabel() const { return m_text; }
    QAbstractButton* confirmButton() const { return m_confirm; }
    QAbstractButton* cancelButton() const { return m_cancel; }
    QAbstractButton* closeButton() const { return m_close; }

private:
    QPointer<QLabel> m_title;
    QPointer<QLabel> m_text;
    QPointer<QAbstractButton> m_confirm;
    QPointer<QAbstractButton> m_cancel;
    QPointer<QAbstractButton> m_close;
};

// Puts a notice or a question to the user and waits for the answer: 1 for
// confirm, 0 for cancel or close. `text` is a language key or finished text;
// `owner` (may be null) is the window the box is centred on and blocks. Uses
// the current skin.
int ShowMessageBox(QWidget* owner, const QString& title, const QString& text, int dpi, TextIs textIs,
                   MessageButtons buttons);

// The usual form: a language key, no title.
inline int ShowMessageBox(QWidget* owner, const QString& key, MessageButtons buttons, int dpi = 96)
{
    return ShowMessageBox(owner, QString(), key, dpi, TextIs::Key, buttons);
}

} // namespace vantorix::ui
