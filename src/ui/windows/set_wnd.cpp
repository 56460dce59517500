#include "set_wnd.h"

#include <QCloseEvent>

#include "ui/kit/notification.h"

namespace vantorix::ui {

CSetWnd::CSetWnd(const Skin& skin, UpdateEnvironment environment, QWidget* owner)
    : SkinDialog(skin, QLatin1String(kLayoutFile), QStringLiteral("SetWnd"), owner),
      m_updates(std::make_unique<UpdatePageView>(skin, this, std::move(environment)))
{
    resize(kWidth + 2, kHeight + 2);
    const QString click = QLatin1String(notify::kClick);
    routes()
        .on(click, QStringLiteral("closebtn"), [this](const Notification&) { tryClose(); })
        .on(click, QStringLiteral("minbtn"), [this](const Notification&) { showMinimized(); })
        .on(click, QStringLiteral("update_allow_btn"), [this](const Notification&) { m_updates->allow(); })
        .on(click, QStringLiteral("update_deny_btn"), [this](const Notification&) { m_updates->deny(); })
        .on(click, QStringLiteral("update_fw_and_ap"), [this](const Notification&) { m_updates->showList(); })
        .on(click, QStringLiteral("update_OK_btn"), [this](const Notification&) { m_updates->confirm(); });
}

CSetWnd::~CSetWnd() = default;

void CSetWnd::showEvent(QShowEvent* event)
{
    SkinDialog::showEvent(event);
    // The first showing is the window's start: the check begins once.
    if (!m_started) {
        m_started = true;
        m_updates->start();
    }
}

bool CSetWnd::tryClose()
{
    if (!m_updates->mayClose())
        return false;
    m_updates->stop();
    done(0);
    return true;
}

void CSetWnd::reject()
{
    tryClose();
}

void CSetWnd::closeEvent(QCloseEvent* event)
{
    if (!m_updates->mayClose()) {
        event->ignore();
        return;
    }
    m_updates->stop();
    SkinDialog::closeEvent(event);
}

} // namespace vantorix::ui
