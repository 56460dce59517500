#include "device_key_button_ui.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QStyle>

#include "ui/kit/notification.h"
#include "ui/kit/skin_image.h"

namespace vantorix::ui {

CDeviceKeyButtonUI::CDeviceKeyButtonUI(QWidget* parent) : QPushButton(parent) {}

void CDeviceKeyButtonUI::setLightImage(const QString& image)
{
    m_lightImage = image;
    update();
}

void CDeviceKeyButtonUI::setKeySetImage(const QString& image)
{
    m_keySetImage = image;
    update();
}

void CDeviceKeyButtonUI::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    // Style sheets key on the property; they need a fresh polish to see it.
    style()->unpolish(this);
    style()->polish(this);
    update();
}

void CDeviceKeyButtonUI::setLightOverlay(bool on)
{
    m_lightOverlay = on;
    update();
}

void CDeviceKeyButtonUI::setLedColour(const QColor& colour)
{
    if (m_ledColour == colour)
        return;
    m_ledColour = colour;
    update();
}

void CDeviceKeyButtonUI::setKeySetImageHidden(bool hidden)
{
    m_keySetImageHidden = hidden;
    update();
}

void CDeviceKeyButtonUI::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    QPainter painter(this);
    if (m_lightOverlay && m_ledColour.isValid()) {
        // A soft glow of the LED's colour: strongest in the middle.
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area = QRectF(rect()).adjusted(2, 2, -2, -2);
        QRadialGradient glow(area.center(), std::max(area.width(), area.height()) / 2);
        QColor core = m_ledColour;
        QColor edge = m_ledColour;
        edge.setAlpha(0);
        glow.setColorAt(0, core);
        glow.setColorAt(1, edge);
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(area);
    }
    if (m_lightOverlay)
        DrawSkinImage(painter, rect(), ParseSkinImage(m_lightImage));
    if (!m_keySetImageHidden)
        DrawSkinImage(painter, rect(), ParseSkinImage(m_keySetImage));
}

void CDeviceKeyButtonUI::mouseDoubleClickEvent(QMouseEvent* event)
{
    QPushButton::mouseDoubleClickEvent(event);
    if (isEnabled() && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT notification(QString::fromLatin1(notify::kDoubleClick), 0, 0);
}

} // namespace vantorix::ui
