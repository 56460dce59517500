/*
 * Shows part of a picture through a window the size of the button and lets the user drag to pan
 * it. setHandImage reads the picture's size, puts the window at the top-left corner and sets a
 * source rectangle only when the picture is wider or taller than the button. A left press or
 * double click starts a drag, and each move hands the pointer delta to pan, which clamps each axis
 * through panAxis and stores the window as the image's source. Release ends the drag, and painting
 * draws the skin image over the button's own look.
 */
#include "hand_img_select_button_ui.h"

#include <algorithm>
#include <array>
#include <utility>

#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>

#include "ui/kit/notification.h"

namespace vantorix::ui {
namespace {

// setCursorName compares names against this table without case; "icon" maps to the plain arrow,
// and "size" and "sizeall" give the same shape.
constexpr std::array<std::pair<const char*, Qt::CursorShape>, 14> kCursors{{
    {"arrow", Qt::ArrowCursor},
    {"ibeam", Qt::IBeamCursor},
    {"wait", Qt::WaitCursor},
    {"cross", Qt::CrossCursor},
    {"uparrow", Qt::UpArrowCursor},
    {"size", Qt::SizeAllCursor},
    {"icon", Qt::ArrowCursor},
    {"sizenwse", Qt::SizeFDiagCursor},
    {"sizenesw", Qt::SizeBDiagCursor},
    {"sizewe", Qt::SizeHorCursor},
    {"sizens", Qt::SizeVerCursor},
    {"sizeall", Qt::SizeAllCursor},
    {"no", Qt::ForbiddenCursor},
    {"hand", Qt::PointingHandCursor},
}};

// One axis of the pan. Pointer moved towards smaller values by d: the window
// moves on by d, but not past the picture's far edge. Towards larger values:
// it moves back by d, stopping at 0 with its width kept.
void panAxis(int pointerDelta, int& start, int length, int pictureLength)
{
    if (pointerDelta < 0) {
        // Room is the gap between the window's far edge and the picture's far edge. With start
        // 100, length 200 and picture 500 it is 200, so a delta of -50 moves start to 150 and a
        // delta of -300 stops at 300.
        const int room = pictureLength - (start + length);
        if (room > 0)
            start += std::min(-pointerDelta, room);
    } else if (pointerDelta > 0) {
        // With start 100, a delta of 150 gives 0 rather than -50, and a delta of 30 gives 70; a
        // zero delta changes nothing.
        start = pointerDelta >= start ? 0 : start - pointerDelta;
    }
}

} // namespace

CHandImgSelectButtonUI::CHandImgSelectButtonUI(QWidget* parent) : QPushButton(parent) {}

void CHandImgSelectButtonUI::setHandImage(const QString& picture)
{
    m_picture = picture;
    // An unreadable file gives an invalid size, so no source is set below and panAxis finds no
    // room to move forward on either axis.
    m_pictureSize = QImageReader(ResolveSkinFile(picture)).size();
    const int w = width();
    const int h = height();
    // Each new picture starts at the top-left corner with the button's current size; nothing else
    // here resizes the window when the button is resized later.
    m_window = QRect(0, 0, w, h);
    m_image = SkinImage{};
    m_image.file = picture;
    if (w < m_pictureSize.width() || h < m_pictureSize.height())
        m_image.source = m_window;
    update();
}

void CHandImgSelectButtonUI::setCursorName(const QString& name)
{
    m_cursorName = name;
    for (const auto& [known, shape] : kCursors) {
        if (name.compare(QLatin1String(known), Qt::CaseInsensitive) == 0) {
            setCursor(shape);
            return;
        }
    }
    // A name that matches no entry drops any cursor set here, so the widget shows its parent's
    // cursor again.
    unsetCursor();
}

void CHandImgSelectButtonUI::paintEvent(QPaintEvent* event)
{
    // The button's own look is painted first and the skin image over the whole rectangle on top of
    // it.
    QPushButton::paintEvent(event);
    QPainter painter(this);
    DrawSkinImage(painter, rect(), m_image);
}

void CHandImgSelectButtonUI::enterEvent(QEnterEvent* event)
{
    QPushButton::enterEvent(event);
    // A disabled button raises neither enter nor leave.
    if (isEnabled())
        Q_EMIT notification(QString::fromLatin1(notify::kMouseEnter), 0, 0);
}

void CHandImgSelectButtonUI::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    if (isEnabled())
        Q_EMIT notification(QString::fromLatin1(notify::kMouseLeave), 0, 0);
}

void CHandImgSelectButtonUI::startDrag(const QPoint& at)
{
    m_dragging = true;
    m_last = at;
}

void CHandImgSelectButtonUI::mousePressEvent(QMouseEvent* event)
{
    QPushButton::mousePressEvent(event);
    // The base press still runs, so the button keeps its pressed look and click handling alongside
    // the drag.
    if (isEnabled() && event->button() == Qt::LeftButton)
        startDrag(event->position().toPoint());
}

void CHandImgSelectButtonUI::mouseDoubleClickEvent(QMouseEvent* event)
{
    QPushButton::mouseDoubleClickEvent(event);
    // Qt sends a double click in place of the second press, so this keeps a quick second press
    // able to drag.
    if (isEnabled() && event->button() == Qt::LeftButton)
        startDrag(event->position().toPoint());
}

void CHandImgSelectButtonUI::mouseMoveEvent(QMouseEvent* event)
{
    QPushButton::mouseMoveEvent(event);
    if (!m_dragging)
        return;
    const QPoint at = event->position().toPoint();
    // Deltas are measured from the previous move, not from the press, so each event pans only by
    // the distance since the last one.
    pan(at.x() - m_last.x(), at.y() - m_last.y());
    m_last = at;
}

void CHandImgSelectButtonUI::mouseReleaseEvent(QMouseEvent* event)
{
    // Release with any button ends the drag, and it ends before the base handler runs.
    m_dragging = false;
    QPushButton::mouseReleaseEvent(event);
}

void CHandImgSelectButtonUI::pan(int dx, int dy)
{
    // Both axes are clamped independently, then the moved window becomes the image's source so the
    // next paint shows the new part.
    int left = m_window.left();
    int top = m_window.top();
    panAxis(dx, left, m_window.width(), m_pictureSize.width());
    panAxis(dy, top, m_window.height(), m_pictureSize.height());
    m_window.moveTo(left, top);
    m_image.source = m_window;
    update();
}

} // namespace vantorix::ui
