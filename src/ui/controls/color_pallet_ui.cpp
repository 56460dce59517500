/*
 * Lets the user pick a colour from a cached hue-by-saturation image and a value bar below it. It
 * keeps hue, saturation and value as integers, and the chosen colour as an opaque ARGB word. A
 * press decides which area the drag works on. pick maps the pointer to HSV, updateColour rebuilds
 * the word from it, and only the release emits a notification. setColour goes the other way and
 * sets the marks from a given word.
 */
#include "color_pallet_ui.h"

#include <algorithm>

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include "ui/kit/notification.h"

namespace vantorix::ui {

namespace {

constexpr int kMaxHue = 359;
constexpr int kMaxLevel = 255;
constexpr int kMarkRadius = 5;

// Maps a pixel offset in 0..length-1 onto 0..maximum and clamps pointers outside the area. For
// length 241, offset 120 and maximum 359 it gives 120 * 359 / 240 = 179. A length of 0 or 1
// returns 0 instead of dividing by zero.
int scaled(int offset, int length, int maximum)
{
    if (length <= 1)
        return 0;
    return std::clamp(offset * maximum / (length - 1), 0, maximum);
}

// Does the reverse of scaled, for drawing marks: hue 179 on a 241-pixel field lands at 179 * 240 /
// 359 = 119.
int position(int level, int maximum, int length)
{
    return maximum > 0 ? level * (length - 1) / maximum : 0;
}

} // namespace

CColorPalletUI::CColorPalletUI(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::CrossCursor);
    setMinimumSize(120, 60);
}

void CColorPalletUI::setBarHeight(int height)
{
    // The bar is at least 4 pixels high. The cached field is dropped because the field's height
    // depends on the bar's.
    m_barHeight = std::max(height, 4);
    m_field = QImage();
    update();
}

QRect CColorPalletUI::fieldRect() const
{
    return QRect(0, 0, width(), std::max(height() - m_barHeight - kGap, 1));
}

QRect CColorPalletUI::barRect() const
{
    return QRect(0, height() - m_barHeight, width(), m_barHeight);
}

void CColorPalletUI::setColour(quint32 argb)
{
    // The alpha byte is forced to opaque. The word is kept as given, not rebuilt from HSV.
    m_colour = 0xFF000000u | argb;
    const QColor colour = QColor::fromRgb(m_colour);
    int h = 0;
    int s = 0;
    int v = 0;
    colour.getHsv(&h, &s, &v);
    // Greys have no hue: the mark stays on the hue it had.
    if (h >= 0)
        m_hue = h;
    // Black reports saturation 0, so saturation is kept while the value is zero; otherwise the
    // field mark would jump to the bottom.
    if (v > 0)
        m_saturation = s;
    m_value = v;
    update();
}

void CColorPalletUI::updateColour()
{
    m_colour = QColor::fromHsv(m_hue, m_saturation, m_value).rgb() | 0xFF000000u;
    update();
}

void CColorPalletUI::resizeEvent(QResizeEvent* event)
{
    m_field = QImage();
    QWidget::resizeEvent(event);
}

void CColorPalletUI::paintEvent(QPaintEvent*)
{
    const QRect field = fieldRect();
    // The image is rebuilt only when the size differs. Row y sets saturation from 255 at the top
    // down to 0 at the bottom, and column x sets hue from 0 to 359.
    if (m_field.size() != field.size()) {
        m_field = QImage(field.size(), QImage::Format_RGB32);
        for (int y = 0; y < field.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(m_field.scanLine(y));
            const int saturation = kMaxLevel - scaled(y, field.height(), kMaxLevel);
            for (int x = 0; x < field.width(); ++x)
                line[x] = QColor::fromHsv(scaled(x, field.width(), kMaxHue), saturation, kMaxLevel).rgb();
        }
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawImage(field.topLeft(), m_field);

    const QRect bar = barRect();
    QLinearGradient values(bar.topLeft(), bar.topRight());
    values.setColorAt(0, Qt::black);
    values.setColorAt(1, QColor::fromHsv(m_hue, m_saturation, kMaxLevel));
    painter.fillRect(bar, values);

    // The marks are drawn twice, dark and light, to show on any colour.
    const QPoint mark(position(m_hue, kMaxHue, field.width()),
                      position(kMaxLevel - m_saturation, kMaxLevel, field.height()));
    const int barX = position(m_value, kMaxLevel, bar.width());
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 0, 0, 160), 3));
    painter.drawEllipse(mark, kMarkRadius, kMarkRadius);
    painter.drawLine(barX, bar.top(), barX, bar.bottom());
    painter.setPen(QPen(Qt::white, 1.5));
    painter.drawEllipse(mark, kMarkRadius, kMarkRadius);
    painter.drawLine(barX, bar.top(), barX, bar.bottom());
    // A disabled palette is dimmed by a translucent layer drawn over everything else.
    if (!isEnabled())
        painter.fillRect(rect(), QColor(15, 17, 21, 150));
}

void CColorPalletUI::pick(QPoint at)
{
    // The drag, not the pointer position, picks the area, so a pointer dragged outside holds the
    // clamped edge value.
    if (m_drag == Drag::Field) {
        const QRect field = fieldRect();
        m_hue = scaled(at.x() - field.left(), field.width(), kMaxHue);
        m_saturation = kMaxLevel - scaled(at.y() - field.top(), field.height(), kMaxLevel);
    } else if (m_drag == Drag::Bar) {
        const QRect bar = barRect();
        m_value = scaled(at.x() - bar.left(), bar.width(), kMaxLevel);
    }
    updateColour();
}

void CColorPalletUI::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const QPoint at = event->position().toPoint();
    // A press in the gap between the two areas starts no drag and picks nothing.
    if (fieldRect().contains(at))
        m_drag = Drag::Field;
    else if (barRect().contains(at))
        m_drag = Drag::Bar;
    else
        return;
    pick(at);
}

void CColorPalletUI::mouseMoveEvent(QMouseEvent* event)
{
    // Moves update the marks and the colour but raise no notification.
    if (m_drag != Drag::None)
        pick(event->position().toPoint());
}

void CColorPalletUI::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_drag == Drag::None || event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    // The last pick uses the release point, and the drag ends before the notification. The wParam
    // carries the colour word as a qint64.
    pick(event->position().toPoint());
    m_drag = Drag::None;
    // One notification per choice: each one ends in a device write.
    Q_EMIT notification(QString::fromLatin1(notify::kColorChanged), static_cast<qint64>(m_colour), 0);
}

} // namespace vantorix::ui
