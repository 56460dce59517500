/*
 * Paints a list row through its base class and, while the row is hot and not selected, adds a
 * one-pixel frame on top. The frame colour comes from the row itself, then from its parent's
 * hotBorderColor property, then from a fixed default.
 */
#include "cloud_share_list_item_ui.h"

#include <QPainter>

namespace vantorix::ui {
namespace {

constexpr char kListColourProperty[] = "hotBorderColor";
const QColor kDefaultHotBorder(0x19, 0xd3, 0xff);

} // namespace

CCloudShareListItemUI::CCloudShareListItemUI(QWidget* parent) : ListContainerElement(parent) {}

QColor CCloudShareListItemUI::hotBorderColour() const
{
    // An invalid colour means none was set on the row, so the parent's property is tried next.
    if (m_hotBorder.isValid())
        return m_hotBorder;
    if (parentWidget()) {
        const QVariant listColour = parentWidget()->property(kListColourProperty);
        if (listColour.canConvert<QColor>() && listColour.value<QColor>().isValid())
            return listColour.value<QColor>();
    }
    return kDefaultHotBorder;
}

void CCloudShareListItemUI::setHotBorderColour(const QColor& colour)
{
    m_hotBorder = colour;
    update();
}

void CCloudShareListItemUI::paintEvent(QPaintEvent* event)
{
    ListContainerElement::paintEvent(event);
    if (isSelected() || !isHot())
        return;
    QPainter painter(this);
    painter.setPen(hotBorderColour());
    painter.setBrush(Qt::NoBrush);
    // Taking one pixel off the right and bottom keeps the one-pixel outline inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace vantorix::ui
