#include "msg_wnd.h"

#include <QPushButton>

#include "find_control.h"
#include "modal.h"
#include "notification.h"
#include "skin.h"
#include "svg_image.h"

namespace vantorix::ui {

CMsgWnd::CMsgWnd(const Skin& skin, QWidget* owner)
    : SkinDialog(skin, QLatin1String(kLayoutFile), QLatin1String(kWindowName), owner)
{
    m_title = findControl<QLabel>(this, QStringLiteral("MessageTitle"));
    m_text = findControl<QLabel>(this, QStringLiteral("MessageText"));
    m_confirm = findControl<QAbstractButton>(this, QStringLiteral("confirm_btn"));
    m_cancel = findControl<QAbstractButton>(this, QStringLiteral("cancel_btn"));
    m_close = findControl<QAbstractButton>(this, QStringLiteral("closebtn"));
    // Enter confirms, as the box always did; Escape closes with 0.
    if (auto* confirm = qobject_cast<QPushButton*>(m_confirm.data()))
        confirm->setDefault(true);

    const QString click = QLatin1String(notify::kClick);
    routes()
        .on(click, QStringLiteral("closebtn"), [this](const Notification&) { done(0); })
        .on(click, QStringLiteral("cancel_btn"), [this](const Notification&) { done(0); })
        // The confirm button's name was always compared without regard to case.
        .onAny(click, [this](const Notification& n) {
            if (n.senderName.compare(QLatin1String("confirm_btn"), Qt::CaseInsensitive) == 0)
                done(1);
        });
}

void CMsgWnd::setTitle(const QString& title)
{
    if (!title.isEmpty() && m_title)
        skin().texts().setText(m_title, title, TextIs::Finished);
}

void CMsgWnd::setMessage(const QString& text, TextIs textIs)
{
    if (!text.isEmpty() && m_text)
        skin().texts().setText(m_text, text, textIs);
}

void CMsgWnd::setButtons(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::Notice:
        if (m_cancel)
            m_cancel->hide();
        if (m_confirm)
            m_confirm->show();
        break;
    case MessageButtons::Question:
        if (m_cancel)
            m_cancel->show();
        if (m_confirm)
            m_confirm->show();
        // A question shows the question mark where the layout has an icon.
        if (auto* icon = findControl<SvgImage>(this, QStringLiteral("msg_icon")))
            icon->setSource(QStringLiteral("images/question.svg"));
        break;
    }
}

int ShowMessageBox(QWidget* owner, const QString& title, const QString& text, int dpi, TextIs textIs,
                   MessageButtons buttons)
{
    Skin* skin = Skin::current();
    if (!skin) {
        static Skin fallback(Skin::defaultFolder());
        skin = &fallback;
    }
    // The box may outlive the call's owner (the owner closing while it
    // runs); it deletes itself when closed.
    auto* box = new CMsgWnd(*skin, owner);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTitle(title);
    box->setMessage(text, textIs);
    box->setDpi(dpi);
    box->setButtons(buttons);
    return RunModal(*box);
}

} // namespace vantorix::ui
