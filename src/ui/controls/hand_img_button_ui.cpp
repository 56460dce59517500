/*
 * Paints a push button with a picture over it and, while it is hovered and the badge is not
 * hidden, a delete badge near the bottom-right corner, sized by DpiScaler::scaleOf. Enter, leave
 * and move events track hover and whether the pointer is on the badge, which picks the normal or
 * hot badge image. A left release on the shown badge is kept from the button and sent as a delete
 * notification.
 */
#include "hand_img_button_ui.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/kit/dpi_scaler.h"
#include "ui/kit/notification.h"
#include "ui/kit/skin_image.h"

namespace vantorix::ui {
namespace {

// The badge, measured from the button's bottom-right corner at 96 DPI.
constexpr int kBadgeRightFar = 30;
// At scale 1 the badge is 20 by 20: from 30 to 10 pixels left of the right edge, and from 29 to 9
// pixels above the bottom.
constexpr int kBadgeRightNear = 10;
constexpr int kBadgeBottomFar = 29;
constexpr int kBadgeBottomNear = 9;

} // namespace

CHandImgButtonUI::CHandImgButtonUI(QWidget* parent) : QPushButton(parent)
{
    // Tracking delivers moves without a button held, so the badge can turn hot on hover alone.
    setMouseTracking(true);
}

void CHandImgButtonUI::setHandImage(const QString& image)
{
    m_handImage = image;
    update();
}

void CHandImgButtonUI::setDeleteNormalImage(const QString& image)
{
    m_deleteNormal = image;
    update();
}

void CHandImgButtonUI::setDeleteHotImage(const QString& image)
{
    m_deleteHot = image;
    update();
}

void CHandImgButtonUI::setDeleteBadgeHidden(bool hidden)
{
    m_badgeHidden = hidden;
    update();
}

QRect CHandImgButtonUI::deleteBadgeRect() const
{
    const double scale = DpiScaler::scaleOf(this);
    // Each size is rounded to the nearest pixel. A 100 by 80 button at scale 1 puts the badge at
    // (70, 51), 20 by 20; at scale 1.5 each side is 45 - 15 = 30.
    auto s = [scale](int v) { return static_cast<int>(v * scale + 0.5); };
    const int left = width() - s(kBadgeRightFar);
    const int top = height() - s(kBadgeBottomFar);
    return QRect(left, top, s(kBadgeRightFar) - s(kBadgeRightNear), s(kBadgeBottomFar) - s(kBadgeBottomNear));
}

void CHandImgButtonUI::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    QPainter painter(this);
    DrawSkinImage(painter, rect(), ParseSkinImage(m_handImage));
    if (badgeShown())
        DrawSkinImage(painter, deleteBadgeRect(), ParseSkinImage(currentBadgeImage()));
}

void CHandImgButtonUI::enterEvent(QEnterEvent* event)
{
    QPushButton::enterEvent(event);
    if (!isEnabled())
        return;
    m_hovered = true;
    update();
    Q_EMIT notification(QString::fromLatin1(notify::kMouseEnter), 0, 0);
}

void CHandImgButtonUI::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    // Leaving always clears the hover and badge state, but the leave notification is sent only
    // after a recorded enter on an enabled button.
    const bool wasHovered = m_hovered;
    m_hovered = false;
    m_badgeHot = false;
    update();
    if (wasHovered && isEnabled())
        Q_EMIT notification(QString::fromLatin1(notify::kMouseLeave), 0, 0);
}

void CHandImgButtonUI::mouseMoveEvent(QMouseEvent* event)
{
    QPushButton::mouseMoveEvent(event);
    const bool hot = deleteBadgeRect().contains(event->position().toPoint());
    // The button repaints only when the pointer crosses the badge edge.
    if (hot != m_badgeHot) {
        m_badgeHot = hot;
        update();
    }
}

void CHandImgButtonUI::mouseReleaseEvent(QMouseEvent* event)
{
    // isDown holds only for a press that began on this button. setDown(false) is needed because
    // the base release that would clear it is skipped.
    if (event->button() == Qt::LeftButton && isDown() && badgeShown()
        && deleteBadgeRect().contains(event->position().toPoint())) {
        // The badge takes the release: no click of the button itself.
        setDown(false);
        event->accept();
        Q_EMIT notification(QString::fromLatin1(kDeleteNotification), 0, 0);
        return;
    }
    QPushButton::mouseReleaseEvent(event);
}

} // namespace vantorix::ui
