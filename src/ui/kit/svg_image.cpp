/*
 * A widget that draws an SVG file from the skin folder, scaled to fit and centred.
 */
#include "svg_image.h"

#include <QPainter>
#include <QSvgRenderer>

#include "skin_image.h"

namespace vantorix::ui {

SvgImage::SvgImage(QWidget* parent) : QWidget(parent), m_renderer(new QSvgRenderer(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
}

SvgImage::~SvgImage() = default;

void SvgImage::setSource(const QString& source)
{
    m_source = source;
    m_renderer->load(ResolveSkinFile(source));
    // The size hint follows the picture's own size, so the layout is told that it changed.
    updateGeometry();
    update();
}

QSize SvgImage::sizeHint() const
{
    return m_renderer->isValid() ? m_renderer->defaultSize() : QSize(16, 16);
}

void SvgImage::paintEvent(QPaintEvent*)
{
    if (!m_renderer->isValid())
        return;
    QSizeF size = m_renderer->defaultSize();
    // For example, a 100x50 picture in a 40x40 widget scales to 40x20 and is centred, starting at
    // y 10.
    size.scale(QSizeF(rect().size()), Qt::KeepAspectRatio);
    QRectF target(QPointF(0, 0), size);
    target.moveCenter(QRectF(rect()).center());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_renderer->render(&painter, target);
}

} // namespace vantorix::ui
