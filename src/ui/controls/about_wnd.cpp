/*
 * Builds the about dialog from its skin layout and sends the caption buttons' clicks to closing,
 * minimising, maximising and restoring. It also rebuilds the version line whenever the skin's
 * language changes.
 */
#include "about_wnd.h"

#include "ui/kit/find_control.h"
#include "ui/kit/maximise_buttons.h"
#include "ui/kit/notification.h"
#include "ui/kit/skin.h"

namespace vantorix::ui {

CAboutWnd::CAboutWnd(const Skin& skin, const QString& version, QWidget* owner)
    : SkinDialog(skin, QLatin1String(kLayoutFile), QStringLiteral("aboutwnd"), owner)
{
    m_versionLabel = findControl<QLabel>(this, QStringLiteral("software_ver_label"));
    m_textTest = findControl<QLabel>(this, QStringLiteral("text_test"));
    MaximiseButtons::follow(this);

    const QString click = QLatin1String(notify::kClick);
    routes()
        .on(click, QStringLiteral("closebtn"), [this](const Notification&) { done(0); })
        .on(click, QStringLiteral("minbtn"), [this](const Notification&) { showMinimized(); })
        .on(click, QStringLiteral("maxbtn"), [this](const Notification&) { showMaximized(); })
        .on(click, QStringLiteral("restorebtn"), [this](const Notification&) { showNormal(); });

    // The version line is made of a language text; it follows the language.
    connect(&skin.texts(), &TextResources::languageChanged, this, [this] { SetVersionText(m_version); });
    // This call also stores the version, which the language handler reuses when it rebuilds the
    // line.
    SetVersionText(version);
}

void CAboutWnd::SetVersionText(const QString& version)
{
    m_version = version;
    QString prefix;
    // When the hidden label exists, the key is translated through it and the label's shown text
    // becomes the prefix; otherwise the text resource is looked up directly.
    if (m_textTest) {
        skin().texts().setText(m_textTest, QLatin1String(kVersionKey), TextIs::Key);
        prefix = TextResources::shownText(m_textTest);
    } else {
        prefix = skin().texts().text(QLatin1String(kVersionKey));
    }
    // A skin may lack either label, and a QPointer turns null if its label is destroyed, so both
    // labels are checked.
    if (m_versionLabel)
        m_versionLabel->setText(prefix + version);
}

QString CAboutWnd::versionLine() const
{
    // Empty when the skin has no version label.
    return m_versionLabel ? m_versionLabel->text() : QString();
}

} // namespace vantorix::ui
