/*
 * Puts the user's chosen background on the main window's "root" widget through a backdrop child,
 * and opens or closes the skin frame. The constructor restores the stored background, then
 * registers with the skin observer so later broadcasts arrive in Receive, which shares apply with
 * start-up. apply switches the root's style sheet between none, for the default picture, and the
 * skin's translucent sheet for anything else.
 */
#include "skin_binding.h"

#include <QAbstractButton>

#include "main_wnd.h"
#include "ui/kit/file_bytes.h"
#include "ui/kit/find_control.h"
#include "ui/kit/skin.h"
#include "ui/kit/skin_backdrop.h"
#include "ui/kit/skin_path.h"
#include "ui/windows/skin_settings.h"

namespace vantorix::app {
namespace {

QString readSkinText(const ui::Skin& skin, const QString& name)
{
    const auto path = ui::FindInSkinFolder(skin.folder(), name);
    if (!path)
        return QString();
    // A missing file, or one the bounded read does not return, gives an empty sheet, so the
    // surfaces keep the skin's own look.
    return QString::fromUtf8(ui::ReadFileBytes(*path, ui::kMaxSkinTextBytes).value_or(QByteArray()));
}

bool isDefaultPicture(const ui::SkinChangedParam& param)
{
    // colorFlag 1 means a plain colour; only the default image without that flag counts as the
    // default.
    return param.colorFlag != 1 && param.bkImage == ui::SkinSettingsFile::kDefaultImage;
}

} // namespace

SkinBinding::SkinBinding(CMainWnd& window, const ui::Skin& skin, ui::ObserverImpl& observer)
    : QObject(&window), m_window(window), m_skin(skin), m_observer(observer),
      m_root(ui::findControl(&window, QStringLiteral("root"))),
      m_translucentStyle(readSkinText(skin, QLatin1String(kTranslucentStyleFile)))
{
    // Without a root there is no backdrop, and apply then does nothing.
    if (m_root)
        m_backdrop = new ui::SkinBackdrop(m_root);
    // The background chosen in an earlier run; a picture that went away or
    // can no longer be read gives way to the default.
    const ui::SkinChangedParam start = ui::SkinSettingsFile::user().stored().value_or(
        ui::SkinSettingsFile::defaultBackground());
    apply(start);
    // Applying first lets the backdrop report whether the stored picture loaded; if it did not,
    // the default replaces it.
    if (m_backdrop && start.colorFlag != 1 && !m_backdrop->hasPicture())
        apply(ui::SkinSettingsFile::defaultBackground());
    // Registered only after the start background is in place.
    m_registration = std::make_unique<ui::SkinReceiverRegistration>(m_observer, *this);
}

SkinBinding::~SkinBinding() = default;

void SkinBinding::Receive(ui::SkinChangedParam param)
{
    apply(param);
}

void SkinBinding::apply(const ui::SkinChangedParam& param)
{
    if (!m_root || !m_backdrop)
        return;
    if (param.colorFlag == 1)
        m_backdrop->setBackground(QColor::fromRgba(param.bkColor), QString());
    else
        m_backdrop->setBackground(QColor(Qt::transparent), QString::fromStdString(param.bkImage));
    // The window's surfaces let a chosen background through; the default
    // one keeps them as the skin draws them.
    const QString style = isDefaultPicture(param) ? QString() : m_translucentStyle;
    if (m_root->styleSheet() != style)
        m_root->setStyleSheet(style);
}

void SkinBinding::openSkinFrame()
{
    // m_frame is a QPointer, so it reads null once the frame object is deleted; while it is set, a
    // press of the button closes the frame.
    if (m_frame) {
        m_frame->close();
        return;
    }
    auto* button = ui::findControl<QAbstractButton>(&m_window, QStringLiteral("skinbtn"));
    if (!button)
        return;
    ui::SkinFrameEnvironment environment;
    environment.observer = &m_observer;
    environment.choosePicture = m_chooser;
    environment.dpi = m_window.windowDpi();
    m_frame = ui::OpenSkinFrame(m_skin, button, std::move(environment));
}

} // namespace vantorix::app
