#pragma once

#include <QPushButton>
#include <QString>

namespace vantorix::ui {

// A button showing a picture (a frame thumbnail, say), with a small delete
// badge in its bottom-right corner while the pointer is over it. A release
// on the badge sends "click_handdelete" instead of a click.
class CHandImgButtonUI : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QString handimage READ handImage WRITE setHandImage)
    Q_PROPERTY(QString deletenormalimage READ deleteNormalImage WRITE setDeleteNormalImage)
    Q_PROPERTY(QString deletehotimage READ deleteHotImage WRITE setDeleteHotImage)
public:
    static constexpr char kClassName[] = "HandImgButton";
    static constexpr char kDeleteNotification[] = "click_handdelete";

    explicit CHandImgButtonUI(QWidget* parent = nullptr);

    // A skin image: a path relative to the skin folder, an absolute path, or
    // an image string with drawing keys.
    QString handImage() const { return m_handImage; }
    void setHandImage(const QString& image);
    QString deleteNormalImage() const { return m_deleteNormal; }
    void setDeleteNormalImage(const QString& image);
    QString deleteHotImage() const { return m_deleteHot; }
    void setDeleteHotImage(const QString& image);

    bool isDeleteBadgeHidden() const { return m_badgeHidden; }
    void setDeleteBadgeHidden(bool hidden);

    // Where the badge sits, in the button's own coordinates.
    QRect deleteBadgeRect() const;
    // The badge image drawn now (the hot one while the pointer is on it).
    QString currentBadgeImage() const { return m_badgeHot ? m_deleteHot : m_deleteNormal; }

Q_SIGNALS:
    void notification(const QString& type, qint64 wParam, qint64 lParam);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool badgeShown() const { return m_hovered && !m_badgeHidden; }

    QString m_handImage;
    QString m_deleteNormal;
    QString m_deleteHot;
    bool m_badgeHidden = true;
    bool m_badgeHot = false;
    bool m_hovered = false;
};

} // namespace vantorix::ui
