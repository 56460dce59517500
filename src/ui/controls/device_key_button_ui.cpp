/*
 * Paints a device key as a normal push button whose text is replaced by the legend for the current
 * keyboard layout. It then layers an LED glow, the light image and the key-set image on top.
 * Setters store the value and repaint. Selection also repolishes so that style sheets see the new
 * state, and a left double click sends a notification.
 */
#include "device_key_button_ui.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "ui/kit/notification.h"
#include "ui/kit/skin_image.h"

namespace vantorix::ui {
namespace {

struct LegendLayoutRow {
    const char* name; // as skins write it
    KeyboardLayout layout;
};

// Names are matched case-sensitively against the legendlayout property. Plain has no entry, so a
// key can never be limited to it.
constexpr LegendLayoutRow kLegendLayouts[] = {
    {"japanese", KeyboardLayout::Japanese},
    {"korean", KeyboardLayout::Korean},
};

} // namespace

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

void CDeviceKeyButtonUI::setLegendLayout(const QString& layout)
{
    m_legendLayout = layout;
    update();
}

void CDeviceKeyButtonUI::setKeyboardLayout(KeyboardLayout layout)
{
    m_layout = layout;
    update();
}

QString CDeviceKeyButtonUI::shownLegend() const
{
    // With no legend layout the text shows in every layout. For "korean" while the picture shows
    // Japanese the result is empty; while it shows Korean it is text().
    if (m_legendLayout.isEmpty())
        return text();
    // A legend of a layout we do not know is shown in none.
    for (const LegendLayoutRow& row : kLegendLayouts)
        if (m_legendLayout == QLatin1String(row.name))
            return row.layout == m_layout ? text() : QString();
    return QString();
}

void CDeviceKeyButtonUI::setSelected(bool selected)
{
    // An unchanged selection returns early, which avoids a repolish.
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

void CDeviceKeyButtonUI::paintEvent(QPaintEvent*)
{
    // As the push button draws itself, with the legend of the current layout.
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = shownLegend();
    painter.drawControl(QStyle::CE_PushButton, option);
    // The glow is inset 2 pixels and its radius is half the larger side. It fades from the full
    // LED colour in the middle to fully transparent at the edge.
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
    // Drawing order matters: the light image goes over the glow, and the key-set image goes over
    // both.
    if (m_lightOverlay)
        DrawSkinImage(painter, rect(), ParseSkinImage(m_lightImage));
    if (!m_keySetImageHidden)
        DrawSkinImage(painter, rect(), ParseSkinImage(m_keySetImage));
}

void CDeviceKeyButtonUI::mouseDoubleClickEvent(QMouseEvent* event)
{
    QPushButton::mouseDoubleClickEvent(event);
    // Base handling runs first. The notification needs an enabled key, the left button and a point
    // inside the key.
    if (isEnabled() && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT notification(QString::fromLatin1(notify::kDoubleClick), 0, 0);
}

} // namespace vantorix::ui
