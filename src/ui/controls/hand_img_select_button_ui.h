#pragma once

#include <QPoint>
#include <QPushButton>
#include <QRect>
#include <QSize>
#include <QString>

#include "ui/kit/skin_image.h"

namespace vantorix::ui {

// A picture larger than the button, seen through a window of the button's
// size that the user pans by dragging, like a hand tool. The window never
// leaves the picture.
class CHandImgSelectButtonUI : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QString handimage READ handImage WRITE setHandImage)
    // A cursor by name: "arrow", "ibeam", "wait", "cross", "uparrow", "size",
    // "icon", "sizenwse", "sizenesw", "sizewe", "sizens", "sizeall", "no", "hand".
    Q_PROPERTY(QString cursor READ cursorName WRITE setCursorName)
public:
    static constexpr char kClassName[] = "HandImgSelectButton";

    explicit CHandImgSelectButtonUI(QWidget* parent = nullptr);

    QString handImage() const { return m_picture; }
    void setHandImage(const QString& picture);

    QString cursorName() const { return m_cursorName; }
    void setCursorName(const QString& name);

    QSize pictureSize() const { return m_pictureSize; }
    // The part of the picture shown (left, top, width, height).
    QRect visibleWindow() const { return m_window; }
    // The picture with its shown part, as an image string.
    QString imageString() const { return m_image.toString(); }

Q_SIGNALS:
    void notification(const QString& type, qint64 wParam, qint64 lParam);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void startDrag(const QPoint& at);
    void pan(int dx, int dy);

    QString m_picture;
    QString m_cursorName;
    QSize m_pictureSize;
    QRect m_window;
    SkinImage m_image;
    QPoint m_last;
    bool m_dragging = false;
};

} // namespace vantorix::ui
