#include "skin_image.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPixmapCache>
#include <QRegularExpression>
#include <QtWidgets/qdrawutil.h>

#include "skin.h"

namespace vantorix::ui {
namespace {

// left,top,right,bottom
QRect parseEdges(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return QRect();
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return QRect();
    }
    return QRect(v[0], v[1], v[2] - v[0], v[3] - v[1]);
}

QString edgesText(const QRect& r)
{
    return QStringLiteral("%1,%2,%3,%4").arg(r.left()).arg(r.top()).arg(r.left() + r.width()).arg(r.top() + r.height());
}

} // namespace

QString SkinImage::toString() const
{
    if (source.isNull() && dest.isNull() && corner.isNull() && fade == 255 && !xTiled && !yTiled)
        return file;
    QString text = QStringLiteral("file='%1' ").arg(file);
    if (!source.isNull())
        text += QStringLiteral("source='%1' ").arg(edgesText(source));
    if (!dest.isNull())
        text += QStringLiteral("dest='%1' ").arg(edgesText(dest));
    if (!corner.isNull())
        text += QStringLiteral("corner='%1,%2,%3,%4' ")
                    .arg(corner.left()).arg(corner.top()).arg(corner.right()).arg(corner.bottom());
    if (fade != 255)
        text += QStringLiteral("fade='%1' ").arg(fade);
    if (xTiled)
        text += QStringLiteral("xtiled='true' ");
    if (yTiled)
        text += QStringLiteral("ytiled='true' ");
    return text.trimmed();
}

SkinImage ParseSkinImage(const QString& text)
{
    SkinImage image;
    static const QRegularExpression pair(QStringLiteral("(\\w+)\\s*=\\s*'([^']*)'"));
    QRegularExpressionMatchIterator it = pair.globalMatch(text);
    if (!it.hasNext()) {
        image.file = text.trimmed();
        return image;
    }
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString key = match.captured(1).toLower();
        const QString value = match.captured(2);
        if (key == QLatin1String("file") || key == QLatin1String("res")) {
            image.file = value;
        } else if (key == QLatin1String("source")) {
            image.source = parseEdges(value);
        } else if (key == QLatin1String("dest")) {
            image.dest = parseEdges(value);
        } else if (key == QLatin1String("corner")) {
            const QRect edges = parseEdges(value);
            if (!edges.isNull())
                image.corner = QMargins(edges.left(), edges.top(), edges.left() + edges.width(),
                                        edges.top() + edges.height());
        } else if (key == QLatin1String("fade")) {
            image.fade = std::clamp(value.toInt(), 0, 255);
        } else if (key == QLatin1String("xtiled")) {
            image.xTiled = value == QLatin1String("true");
        } else if (key == QLatin1String("ytiled")) {
            image.yTiled = value == QLatin1String("true");
        }
    }
    return image;
}

QString ResolveSkinFile(const QString& file)
{
    if (file.isEmpty() || QDir::isAbsolutePath(file))
        return file;
    return QLatin1String(Skin::kSearchPrefix) + QLatin1Char(':') + file;
}

QPixmap SkinPixmap(const QString& file)
{
    if (file.isEmpty())
        return QPixmap();
    const QString path = ResolveSkinFile(file);
    QPixmap pixmap;
    if (QPixmapCache::find(path, &pixmap))
        return pixmap;
    // Skins name bitmaps (".png"); ours draws them as vector pictures, so a
    // missing bitmap is looked for under the same name with ".svg".
    if (pixmap.load(path) || (path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)
                              && pixmap.load(path.left(path.size() - 4) + QLatin1String(".svg"))))
        QPixmapCache::insert(path, pixmap);
    return pixmap;
}

QIcon SkinIcon(const QString& file)
{
    if (file.isEmpty())
        return QIcon();
    const QString path = ResolveSkinFile(file);
    // The vector icon engine wants the real file, not a search-path name.
    QFileInfo found(path);
    if (!found.exists() && path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        found = QFileInfo(path.left(path.size() - 4) + QLatin1String(".svg"));
    return found.exists() ? QIcon(found.canonicalFilePath()) : QIcon();
}

void DrawSkinImage(QPainter& painter, const QRect& target, const SkinImage& image)
{
    if (image.isEmpty() || image.fade <= 0)
        return;
    const QPixmap pixmap = SkinPixmap(image.file);
    if (pixmap.isNull())
        return;
    const QRect whole(QPoint(0, 0), pixmap.size() / pixmap.devicePixelRatio());
    const QRect source = image.source.isNull() ? whole : image.source.intersected(whole);
    if (source.isEmpty())
        return;
    const QRect dest = image.dest.isNull() ? target : image.dest.translated(target.topLeft()).intersected(target);
    if (dest.isEmpty())
        return;

    painter.save();
    painter.setOpacity(painter.opacity() * image.fade / 255.0);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (image.xTiled || image.yTiled) {
        painter.drawTiledPixmap(dest, pixmap.copy(source));
    } else if (!image.corner.isNull()) {
        qDrawBorderPixmap(&painter, dest, image.corner, pixmap, source, image.corner);
    } else {
        painter.drawPixmap(dest, pixmap, source);
    }
    painter.restore();
}

} // namespace vantorix::ui
