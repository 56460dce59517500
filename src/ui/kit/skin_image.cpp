#include "skin_image.h"

#include <algorithm>

#include <QCache>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPixmapCache>
#include <QRegularExpression>
#include <QtWidgets/qdrawutil.h>

#include "skin.h"
#include "ui/kit/file_bytes.h"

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

// The icons SkinIcon made, by file; the UI thread only. Skins have a few
// hundred pictures at most, so the bound is never felt in use.
constexpr int kIconCacheCapacity = 256;

QCache<QString, QIcon>& iconCache()
{
    static QCache<QString, QIcon> cache(kIconCacheCapacity);
    return cache;
}

// Icons end with the application: their engines come from plugins that are
// gone by the time static objects are destroyed.
void clearIconCache()
{
    iconCache().clear();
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

QString FindSkinFile(const QString& file)
{
    if (file.isEmpty())
        return QString();
    const QString path = ResolveSkinFile(file);
    QFileInfo found(path);
    // Skins name bitmaps (".png"); ours draws them as vector pictures, so a
    // missing bitmap is looked for under the same name with ".svg".
    if (!found.exists() && path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        found = QFileInfo(path.left(path.size() - 4) + QLatin1String(".svg"));
    return found.exists() ? found.canonicalFilePath() : QString();
}

// A picture of the skin is small; the bound only keeps a stray file out.
constexpr std::size_t kMaxSkinPictureBytes = 64u * 1024u * 1024u;

QPixmap SkinPixmap(const QString& file)
{
    // Cached by the real file, so another skin's picture of the same name is
    // never taken for this one's.
    const QString path = FindSkinFile(file);
    if (path.isEmpty())
        return QPixmap();
    QPixmap pixmap;
    if (QPixmapCache::find(path, &pixmap))
        return pixmap;
    if (const std::optional<QByteArray> bytes = ReadFileBytes(path, kMaxSkinPictureBytes);
        bytes && pixmap.loadFromData(*bytes))
        QPixmapCache::insert(path, pixmap);
    return pixmap;
}

QIcon SkinIcon(const QString& file)
{
    // The vector icon engine wants the real file, not a search-path name.
    const QString path = FindSkinFile(file);
    if (path.isEmpty())
        return QIcon();
    // One icon per file: every icon has its own engine, and each engine keeps
    // the pictures it drew in the pixmap cache under its own key, so a fresh
    // icon for every status update would add new pictures every time.
    if (const QIcon* known = iconCache().object(path))
        return *known;
    QIcon icon(path);
    if (iconCache().isEmpty())
        qAddPostRoutine(clearIconCache);
    iconCache().insert(path, new QIcon(icon));
    return icon;
}

int SkinIconCacheCount()
{
    return iconCache().count();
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
