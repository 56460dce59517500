/*
 * Draws a list of named values either as a pie with an optional colour legend or as a row of bars
 * with optional labels, chosen by a view name. Each setter stores its value and schedules a
 * repaint, and paintEvent hands off to the chosen view. Negative values count as zero in slices
 * and bar heights. Colours come from a fixed palette that repeats by item index. Labels are drawn
 * as plain text or, when HTML is on, laid out as rich text inside their area.
 */
#include "chart_view_ui.h"

#include <algorithm>
#include <array>
#include <numeric>

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>

#include "ui/kit/dpi_scaler.h"
#include "ui/kit/skin_image.h"

namespace vantorix::ui {
namespace {

constexpr std::array<QRgb, CChartViewUI::kPaletteSize> kPalette{
    0x19d3ff, 0xff4d6d, 0xffb020, 0x7cfc5a, 0xb46bff, 0x2ee6c5, 0xff7a3d, 0x4d7cff, 0xf5e642,
    0xff5ad1, 0x3dd68c, 0x9aa7ff, 0xe0533d, 0x6fe0ff, 0xc9ff4d, 0xff9ec4, 0x8c6bff, 0x4de0a0,
};
constexpr char kPieName[] = "pie";
// The bar view's name, spelled as it stands; any other name selects the pie.
constexpr char kBarsName[] = "histpgram";
constexpr int kLegendWidth = 120;
constexpr int kShadowOffset = 3;
constexpr int kTextHeight = 20;

double positive(double v)
{
    return v > 0 ? v : 0;
}

} // namespace

CChartViewUI::CChartViewUI(QWidget* parent) : QWidget(parent) {}

QColor CChartViewUI::PaletteColour(int index)
{
    // The palette wraps round: with 18 colours, index 18 takes the first colour again.
    return QColor::fromRgb(kPalette[static_cast<std::size_t>(index) % kPalette.size()]);
}

void CChartViewUI::addItem(const QString& name, double value)
{
    m_items.push_back({name, value});
    update();
}

void CChartViewUI::clearItems()
{
    m_items.clear();
    update();
}

QString CChartViewUI::viewName() const
{
    return QLatin1String(m_view == View::Bars ? kBarsName : kPieName);
}

void CChartViewUI::setViewName(const QString& name)
{
    m_view = name == QLatin1String(kBarsName) ? View::Bars : View::Pie;
    update();
}

void CChartViewUI::setShadowImage(const QString& image)
{
    m_shadowImage = image;
    update();
}

void CChartViewUI::setShadowImageHeight(int height)
{
    // A negative height becomes 0, which turns the shadow strip off.
    m_shadowHeight = std::max(0, height);
    update();
}

void CChartViewUI::setPillarImage(const QString& image)
{
    m_pillarImage = image;
    update();
}

void CChartViewUI::setPillarImageWidth(int width)
{
    // At least 1, so a pillar always has some width before scaling.
    m_pillarWidth = std::max(1, width);
    update();
}

void CChartViewUI::setShowHtml(bool on)
{
    m_showHtml = on;
    update();
}

void CChartViewUI::setShowText(bool on)
{
    m_showText = on;
    update();
}

void CChartViewUI::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font());
    if (m_view == View::Bars)
        paintBars(painter);
    else
        paintPie(painter);
}

void CChartViewUI::drawLabel(QPainter& painter, const QRect& area, const QString& text, int flags)
{
    if (!m_showHtml) {
        painter.drawText(area, flags, text);
        return;
    }
    // Each label gets a fresh document. The text width limits line wrapping, the clip keeps the
    // text inside the area, and the text colour follows the widget's window-text colour.
    QTextDocument document;
    document.setDefaultFont(font());
    document.setHtml(text);
    document.setTextWidth(area.width());
    painter.save();
    painter.translate(area.topLeft());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, palette().color(QPalette::WindowText));
    context.clip = QRectF(0, 0, area.width(), area.height());
    document.documentLayout()->draw(&painter, context);
    painter.restore();
}

void CChartViewUI::paintPie(QPainter& painter)
{
    const double scale = DpiScaler::scaleOf(this);
    const int legendWidth = m_showText ? static_cast<int>(kLegendWidth * scale) : 0;
    const int offset = static_cast<int>(kShadowOffset * scale);
    // The disc fits the space left of the legend, less the shadow offset and a one-pixel margin on
    // each side. At scale 1, width 300 and height 200 give min(180, 200) - 3 - 2 = 175.
    const int diameter = std::min(width() - legendWidth, height()) - offset - 2;
    if (diameter <= 0)
        return;
    const QRectF disc(1, 1, diameter, diameter);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 70));
    // The shadow is drawn first, shifted down and right, so the disc covers it.
    painter.drawEllipse(disc.translated(offset, offset));
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(disc);

    const double total = std::accumulate(m_items.begin(), m_items.end(), 0.0,
                                         [](double sum, const Item& item) { return sum + positive(item.value); });
    // Nothing to share out: no slice rather than a division by zero.
    if (total > 0) {
        painter.setPen(Qt::NoPen);
        // Slices start at 12 o'clock and run clockwise: Qt takes angles in sixteenths of a degree,
        // and a negative span goes clockwise.
        double start = 90.0;
        for (int k = 0; k < m_items.size(); ++k) {
            const double sweep = positive(m_items[k].value) / total * 360.0;
            painter.setBrush(PaletteColour(k));
            // Each slice's angles are truncated on their own, but start keeps the exact sum, so
            // rounding errors do not build up across slices.
            painter.drawPie(disc, static_cast<int>(start * 16), -static_cast<int>(sweep * 16));
            start -= sweep;
        }
    }

    if (!m_showText)
        return;
    const int square = static_cast<int>(kLegendSquare * scale);
    // The legend starts one square to the right of the shadow's edge.
    const int left = diameter + offset + square;
    painter.setPen(palette().color(QPalette::WindowText));
    for (int k = 0; k < m_items.size(); ++k) {
        // Legend rows are a square and a half apart.
        const int top = k * (square + square / 2);
        painter.fillRect(QRect(left, top, square, square), PaletteColour(k));
        drawLabel(painter, QRect(left + square + square / 2, top, width() - left - square, square), m_items[k].name,
                  Qt::AlignLeft | Qt::AlignVCenter);
    }
}

void CChartViewUI::paintBars(QPainter& painter)
{
    const double scale = DpiScaler::scaleOf(this);
    const int textHeight = m_showText ? static_cast<int>(kTextHeight * scale) : 0;
    const int shadowHeight = static_cast<int>(m_shadowHeight * scale);
    // The bars get the height left after the label strip at the bottom and the shadow strip above
    // it.
    const int drawingHeight = height() - textHeight - shadowHeight;
    if (!m_shadowImage.isEmpty() && shadowHeight > 0)
        DrawSkinImage(painter, QRect(0, height() - textHeight - shadowHeight, width(), shadowHeight),
                      ParseSkinImage(m_shadowImage));
    if (m_items.isEmpty() || drawingHeight <= 0)
        return;
    double maximum = 0;
    // The maximum is taken over raw values, so it stays 0 when every value is zero or below.
    for (const Item& item : m_items)
        maximum = std::max(maximum, item.value);

    // Integer division leaves any leftover width empty at the right; with more items than pixels,
    // slot and pillar are 0 and no bars show.
    const int slot = width() / m_items.size();
    const int pillar = std::min(slot, static_cast<int>(m_pillarWidth * scale));
    painter.setPen(palette().color(QPalette::WindowText));
    for (int k = 0; k < m_items.size(); ++k) {
        // Centres the pillar in its slot.
        const int left = k * slot + (slot - pillar) / 2;
        // All values zero or below: bars of no height, not a division by zero.
        const int barHeight = maximum > 0 ? static_cast<int>(positive(m_items[k].value) / maximum * drawingHeight) : 0;
        // Bars grow upward from the top edge of the shadow strip.
        const QRect bar(left, drawingHeight - barHeight, pillar, barHeight);
        if (barHeight > 0) {
            if (m_pillarImage.isEmpty())
                painter.fillRect(bar, PaletteColour(k));
            else
                DrawSkinImage(painter, bar, ParseSkinImage(m_pillarImage));
        }
        if (m_showText)
            drawLabel(painter, QRect(k * slot, height() - textHeight, slot, textHeight), m_items[k].name,
                      Qt::AlignCenter);
    }
}

} // namespace vantorix::ui
