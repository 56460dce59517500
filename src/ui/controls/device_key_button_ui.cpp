#include "device_key_button_ui.h"

#include <QMouseEvent>
#include <QPainter>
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

void CDeviceKeyButtonUI::setKeySetImageHidden(bool hidden)
{
    m_keySetImageHidden = hidden;
    update();
}

void CDeviceKeyButtonUI::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    QPainter painter(this);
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
