#pragma once

#include <QColor>
#include <QPushButton>
#include <QString>

namespace vantorix::ui {

// A key of a device picture. Over its own look it draws the light image
// while the light overlay is on and the key-set image (the mark of a key
// whose assignment differs from the factory one) unless that is hidden.
// "selected" is the drag-selection state; style sheets can show it with
// [selected="true"].
class CDeviceKeyButtonUI : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QString lightimage READ lightImage WRITE setLightImage)
    Q_PROPERTY(QString keysetimage READ keySetImage WRITE setKeySetImage)
    Q_PROPERTY(QString gmnametextcolor READ gmNameTextColour WRITE setGmNameTextColour)
    Q_PROPERTY(bool selected READ isSelected WRITE setSelected)
public:
    static constexpr char kClassName[] = "DeviceKeyButton";

    explicit CDeviceKeyButtonUI(QWidget* parent = nullptr);

    QString lightImage() const { return m_lightImage; }
    void setLightImage(const QString& image);
    QString keySetImage() const { return m_keySetImage; }
    void setKeySetImage(const QString& image);
    // Accepted for old skins; it has no effect.
    QString gmNameTextColour() const { return QString(); }
    void setGmNameTextColour(const QString&) {}

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    // The colour its LED shows now (brightness applied); drawn under the light
    // image while the overlay is on. An invalid colour draws nothing.
    QColor ledColour() const { return m_ledColour; }
    void setLedColour(const QColor& colour);
    bool hasLightOverlay() const { return m_lightOverlay; }
    void setLightOverlay(bool on);
    bool isKeySetImageHidden() const { return m_keySetImageHidden; }
    void setKeySetImageHidden(bool hidden);
    // The changed mark: the key-set image shows while it is set.
    bool isChanged() const { return !m_keySetImageHidden; }
    void setChanged(bool changed) { setKeySetImageHidden(!changed); }

Q_SIGNALS:
    void notification(const QString& type, qint64 wParam, qint64 lParam);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QString m_lightImage;
    QString m_keySetImage;
    QColor m_ledColour;
    bool m_lightOverlay = false;
    bool m_keySetImageHidden = true;
    bool m_selected = false;
};

} // namespace vantorix::ui
