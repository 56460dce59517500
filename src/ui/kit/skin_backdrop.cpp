#include "skin_backdrop.h"

#include <QBuffer>
#include <QDir>
#include <QEvent>
#include <QImageReader>
#include <QPainter>

#include "skin_image.h"
#include "skin_path.h"
#include "ui/kit/file_bytes.h"

namespace vantorix::ui {
namespace {

// How long the decoded picture outlives the last size change: a window being
// resized is scaled again without decoding the file each time.
constexpr std::chrono::seconds kKeepDecoded{5};
// A file larger than this is not read as a background: any photograph fits
// in it, and a film or a disk image is not read whole into memory.
constexpr std::size_t kMaxBackgroundFileBytes = std::size_t{256} * 1024 * 1024;

} // namespace

QByteArray ReadBackgroundFile(const QString& path)
{
    QString file;
    if (QDir::isAbsolutePath(path))
        file = path;
    else if (IsSkinRelativeName(path))
        file = FindSkinFile(path);
    return ReadFileBytes(file, kMaxBackgroundFileBytes).value_or(QByteArray());
}

QImage DecodeBackground(const QByteArray& encoded)
{
    QBuffer buffer;
    buffer.setData(encoded);
    // The bytes say what they are, not the file's name: a picture named
    // ".png" that is not one is refused by the decoder rather than read as
    // something else.
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > kMaxBackgroundSize.width() || size.height() > kMaxBackgroundSize.height()))
        reader.setScaledSize(size.scaled(kMaxBackgroundSize, Qt::KeepAspectRatio));
    return reader.read();
}

QImage LoadBackgroundImage(const QString& path)
{
    return DecodeBackground(ReadBackgroundFile(path));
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
    m_dropDecoded.setSingleShot(true);
    m_dropDecoded.setTimerType(Qt::VeryCoarseTimer);
    m_dropDecoded.setInterval(kKeepDecoded);
    connect(&m_dropDecoded, &QTimer::timeout, this, [this] { m_decoded = QImage(); });
}

void SkinBackdrop::setBackground(QColor colour, const QString& image)
{
    m_colour = colour;
    if (image != m_imagePath || m_encoded.isEmpty()) {
        m_imagePath = image;
        m_encoded = image.isEmpty() ? QByteArray() : ReadBackgroundFile(image);
        m_decoded = DecodeBackground(m_encoded);
        if (m_decoded.isNull())
            m_encoded.clear();
        m_scaled = QPixmap();
        m_dropDecoded.start(); // a hidden window may not paint for long
    }
    setVisible(m_colour.alpha() > 0 || hasPicture());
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
    if (!hasPicture())
        return;
    const qreal ratio = devicePixelRatioF();
    const QSize target = size() * ratio;
    if (m_scaled.size() != target) {
        // Scaled once per size, not on every paint.
        if (m_decoded.isNull())
            m_decoded = DecodeBackground(m_encoded);
        m_scaled = QPixmap::fromImage(CoverImage(m_decoded, target));
        m_scaled.setDevicePixelRatio(ratio);
        m_dropDecoded.start();
    }
    painter.drawPixmap(0, 0, m_scaled);
}

} // namespace vantorix::ui
