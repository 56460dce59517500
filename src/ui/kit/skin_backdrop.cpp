#include "skin_backdrop.h"

#include <QDir>
#include <QEvent>
#include <QImageReader>
#include <QPainter>

#include "skin_image.h"
#include "skin_path.h"

namespace vantorix::ui {

QImage LoadBackgroundImage(const QString& path)
{
    QString file;
    if (QDir::isAbsolutePath(path))
        file = path;
    else if (IsSkinRelativeName(path))
        file = FindSkinFile(path);
    if (file.isEmpty())
        return QImage();
    // The file says what it is, not its name: a picture named ".png" that is
    // not one is refused by the decoder rather than read as something else.
    QImageReader reader(file);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > kMaxBackgroundSize.width() || size.height() > kMaxBackgroundSize.height()))
        reader.setScaledSize(size.scaled(kMaxBackgroundSize, Qt::KeepAspectRatio));
    return reader.read();
}

QImage CoverImage(const QImage& picture, QSize size)
{
    if (picture.isNull() || size.isEmpty())
        return QImage();
    const QImage cover = picture.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return cover.copy(QRect(QPoint((cover.width() - size.width()) / 2, (cover.height() - size.height()) / 2), size));
}

SkinBackdrop::SkinBackdrop(QWidget* root) : QWidget(root)
{
    setObjectName(QLatin1String(kObjectName));
    // It only draws: the controls above it take every click.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(root->rect());
    lower();
    root->installEventFilter(this);
    hide();
}

void SkinBackdrop::setBackground(QColor colour, const QString& image)
{
    m_colour = colour;
    if (image != m_imagePath || m_image.isNull()) {
        m_imagePath = image;
        m_image = image.isEmpty() ? QImage() : LoadBackgroundImage(image);
        m_scaled = QPixmap();
    }
    setVisible(m_colour.alpha() > 0 || !m_image.isNull());
    update();
}

bool SkinBackdrop::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void SkinBackdrop::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_colour.alpha() > 0)
        painter.fillRect(rect(), m_colour);
    if (m_image.isNull())
        return;
    const qreal ratio = devicePixelRatioF();
    const QSize target = size() * ratio;
    if (m_scaled.size() != target) {
        // Scaled once per size, not on every paint.
        m_scaled = QPixmap::fromImage(CoverImage(m_image, target));
        m_scaled.setDevicePixelRatio(ratio);
    }
    painter.drawPixmap(0, 0, m_scaled);
}

} // namespace vantorix::ui
