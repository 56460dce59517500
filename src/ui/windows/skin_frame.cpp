/*
 * Runs the background pop-up. It loads its layout, shows each picture or colour choice on its
 * button, and passes click notifications through m_router into m_routes, which calls a handler by
 * control name. A choice is broadcast to the environment's observer and then written to the
 * settings file; a reset broadcasts the default background. The custom choice hides the pop-up,
 * asks for a file and closes the frame, which deletes itself when closed.
 */
#include "skin_frame.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "ui/kit/find_control.h"
#include "ui/kit/msg_wnd.h"
#include "ui/kit/notification_router.h"
#include "ui/kit/skin.h"
#include "ui/kit/skin_backdrop.h"
#include "ui/kit/skin_image.h"

namespace vantorix::ui {
namespace {

// Indexes into m_tab; showPage checks the tab button "skin_image" for page 0 and "skin_color" for
// any other page.
constexpr int kPicturesPage = 0;
constexpr int kColoursPage = 1;
constexpr char kPictureFilter[] = "(*.png);;(*.*)";

// A missing or unparsable colour property yields an invalid QColor, which chooseColour ignores.
QColor choiceColour(const QObject* button)
{
    return QColor::fromString(button->property(CSkinFrame::kColourProperty).toString());
}

} // namespace

// With no settings file given, choices go to main.ini in the user's data folder; the router hands
// every notification to m_routes.
CSkinFrame::CSkinFrame(const Skin& skin, SkinFrameEnvironment environment, QWidget* owner)
    : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint), m_skin(skin), m_environment(std::move(environment)),
      m_settings(m_environment.settingsFile.empty() ? SkinSettingsFile::user()
                                                    : SkinSettingsFile(m_environment.settingsFile)),
      m_router(new NotificationRouter(this, [this](const Notification& n) { m_routes.dispatch(n); }))
{
    setObjectName(QLatin1String(kWindowName));
    // close() deletes the frame, so the pointer OpenSkinFrame returns must not be used after the
    // frame has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    if (!m_environment.observer)
        m_environment.observer = &ObserverImpl::instance();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Without a layout the frame keeps its default size and the controls looked up below are null;
    // showPage checks m_tab for that.
    if (QWidget* root = skin.loadLayout(QLatin1String(kLayoutFile), this)) {
        layout->addWidget(root);
        resize(root->size());
    }
    m_tab = findControl<QStackedWidget>(this, QStringLiteral("skin_tab"));
    dressChoices();
    m_router->attach(this);

    const QString click = QLatin1String(notify::kClick);
    // Every picture button shares the name "skin_image_btn" and every colour button
    // "skin_color_btn", so the handler learns which choice was clicked from the notification's
    // sender.
    m_routes.on(click, QStringLiteral("skin_image_btn"), [this](const Notification& n) { choosePicture(n); })
        .on(click, QStringLiteral("skin_color_btn"), [this](const Notification& n) { chooseColour(n); })
        .on(click, QStringLiteral("skin_image"), [this](const Notification&) { showPage(kPicturesPage); })
        .on(click, QStringLiteral("skin_color"), [this](const Notification&) { showPage(kColoursPage); })
        .on(click, QStringLiteral("skin_reset"), [this](const Notification&) { reset(); })
        .on(click, QStringLiteral("skin_Custom"), [this](const Notification&) { chooseCustom(); });

    m_scaler = std::make_unique<DpiScaler>(this);
    m_scaler->apply(AcceptedDpi(m_environment.dpi, kDpiErrorLine));
}

CSkinFrame::~CSkinFrame()
{
    m_router->stop();
}

void CSkinFrame::dressChoices()
{
    // Each choice shows what it gives: its picture, or its colour.
    for (auto* button : findChildren<QAbstractButton*>(QStringLiteral("skin_image_btn"))) {
        const QImage picture = LoadBackgroundImage(button->property(kPictureProperty).toString());
        // Drawn at twice the size, sharp on a scaled window too.
        if (!picture.isNull())
            button->setIcon(QPixmap::fromImage(CoverImage(picture, button->iconSize() * 2)));
    }
    for (auto* button : findChildren<QAbstractButton*>(QStringLiteral("skin_color_btn")))
        button->setStyleSheet(QStringLiteral("background: %1;").arg(choiceColour(button).name(QColor::HexArgb)));
}

void CSkinFrame::placeUnder(const QWidget* anchor)
{
    if (!anchor)
        return;
    // Example: an anchor 40 x 30 whose top-left is at global (500, 100) gives the corner (540,
    // 130); a frame 200 wide then moves to (340, 130).
    const QPoint corner = anchor->mapToGlobal(QPoint(anchor->width(), anchor->height()));
    move(corner.x() - width(), corner.y());
}

void CSkinFrame::showPage(int page)
{
    if (m_tab && page < m_tab->count())
        m_tab->setCurrentIndex(page);
    const char* tabName = page == kPicturesPage ? "skin_image" : "skin_color";
    if (auto* button = findControl<QAbstractButton>(this, QLatin1String(tabName)))
        button->setChecked(true);
}

void CSkinFrame::broadcast(const SkinChangedParam& param)
{
    m_environment.observer->Broadcast(param);
}

void CSkinFrame::choosePicture(const Notification& notification)
{
    if (!notification.sender)
        return;
    const std::string picture = notification.sender->property(kPictureProperty).toString().toStdString();
    if (picture.empty())
        return;
    // The first field is 0 for a picture and 1 for a colour, the same shapes
    // SkinSettingsFile::stored() returns.
    broadcast({0, 0, picture});
    m_settings.storeImage(picture);
}

void CSkinFrame::chooseColour(const Notification& notification)
{
    if (!notification.sender)
        return;
    const QColor colour = choiceColour(notification.sender);
    if (!colour.isValid())
        return;
    broadcast({1, colour.rgba(), {}});
    m_settings.storeColor(colour.rgba());
}

void CSkinFrame::reset()
{
    broadcast(SkinSettingsFile::defaultBackground());
    // storeReset sets FLAGS to "0", so stored() gives back the default background next time.
    m_settings.storeReset();
}

void CSkinFrame::chooseCustom()
{
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    // A pop-up holds the mouse and keyboard: it steps aside for the dialog.
    hide();
    // The file dialog runs its own event loop, during which the frame can be closed and deleted;
    // the QPointer then becomes null and nothing of the frame is touched.
    const QPointer<CSkinFrame> self(this);
    const QString path = m_environment.choosePicture
                             ? m_environment.choosePicture(owner)
                             : QFileDialog::getOpenFileName(owner, m_skin.texts().text(QStringLiteral("skin_custom_title")),
                                                            QString(), QLatin1String(kPictureFilter));
    if (!self)
        return;
    if (!path.isEmpty()) {
        // A file that loads as no picture is reported to the user and is neither broadcast nor
        // stored.
        if (LoadBackgroundImage(path).isNull()) {
            ShowMessageBox(owner, QStringLiteral("skin_picture_unreadable_text"), MessageButtons::Notice,
                           m_environment.dpi);
        } else {
            const std::string picture = path.toStdString();
            broadcast({0, 0, picture});
            m_settings.storeImage(picture);
        }
    }
    if (self)
        close();
}

CSkinFrame* OpenSkinFrame(const Skin& skin, QWidget* anchor, SkinFrameEnvironment environment)
{
    auto* frame = new CSkinFrame(skin, std::move(environment), anchor ? anchor->window() : nullptr);
    frame->placeUnder(anchor);
    frame->show();
    return frame;
}

} // namespace vantorix::ui
