#pragma once

#include <QIcon>
#include <QMargins>
#include <QPixmap>
#include <QRect>
#include <QString>

class QPainter;

namespace vantorix::ui {

// A skin image with its drawing parameters, as skins write them: either a
// plain file name, or key='value' pairs:
//     file='common/key.png' source='0,0,40,40' dest='2,2,38,38' corner='4,4,4,4' fade='200'
// "file" or "res": the file; "source": the part of the picture (left, top,
// right, bottom); "dest": where inside the control (same form); "corner":
// borders kept unstretched; "fade": opacity 0..255; "xtiled"/"ytiled":
// 'true' tiles instead of stretching. "restype", "mask", "hole" and "hsl" are
// accepted and have no effect.
struct SkinImage {
    QString file;
    QRect source; // null: the whole picture
    QRect dest;   // null: the whole control
    QMargins corner;
    int fade = 255;
    bool xTiled = false;
    bool yTiled = false;

    bool isEmpty() const { return file.isEmpty(); }
    QString toString() const;
};

SkinImage ParseSkinImage(const QString& text);

// An absolute path stays; anything else is looked up in the skin folder.
QString ResolveSkinFile(const QString& file);

// The real path of a skin file ("x.png" is also found as "x.svg"); empty
// when there is no such file.
QString FindSkinFile(const QString& file);

// The picture of a skin file (cached); null when it cannot be read.
QPixmap SkinPixmap(const QString& file);

// The picture of a skin file as an icon; a vector picture stays sharp at
// every size it is drawn. Null when the file cannot be found. The same file
// gives the same icon each time (a bounded cache), so its drawn sizes are
// reused instead of drawn and cached again.
QIcon SkinIcon(const QString& file);
// How many icons that cache holds now.
int SkinIconCacheCount();

// Draws the image into `target` (the control's rectangle). A missing file
// draws nothing; a source part beyond the picture is cut to the picture.
void DrawSkinImage(QPainter& painter, const QRect& target, const SkinImage& image);

} // namespace vantorix::ui
