#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace vantorix::ui {

// The largest background picture kept in memory; bigger ones are read reduced.
inline constexpr QSize kMaxBackgroundSize{3840, 2400};

// Reads a background picture: a skin-relative name ("common/background.png")
// from the skin folder, an absolute path (the user's own picture) from
// anywhere. The file is only ever decoded as a picture. Null when the name is
// refused or the file is missing or cannot be read as a picture.
QImage LoadBackgroundImage(const QString& path);

// The two halves of LoadBackgroundImage: the file's bytes as they are (empty
// when the name is refused or the file is missing), and the picture in them.
QByteArray ReadBackgroundFile(const QString& path);
QImage DecodeBackground(const QByteArray& encoded);

// The picture scaled to cover `size` whole, keeping its proportions, and cut
// evenly at the sides that stand over.
QImage CoverImage(const QImage& picture, QSize size);

// The background of a window's root: a colour and a picture, drawn behind
// every other child of the root. The picture fills the root, scaled to cover
// it and cut at the sides, keeping its proportions. With neither, the root's
// own style shows.
class SkinBackdrop : public QWidget {
    Q_OBJECT
public:
    static constexpr char kObjectName[] = "root_background";

    explicit SkinBackdrop(QWidget* root);

    // A transparent colour draws none; an empty or unreadable picture draws none.
    void setBackground(QColor colour, const QString& image);

    QColor colour() const { return m_colour; }
    QString imagePath() const { return m_imagePath; }
    bool hasPicture() const { return !m_encoded.isEmpty(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QColor m_colour;
    QString m_imagePath;
    // The picture is kept as its file holds it, a fraction of its decoded
    // size; decoded, it is kept only while the size may still change.
    QByteArray m_encoded;
    QImage m_decoded;
    QTimer m_dropDecoded;
    QPixmap m_scaled; // the picture at the current size
};

} // namespace vantorix::ui
