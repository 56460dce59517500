#pragma once

#include <QColor>
#include <QPushButton>
#include <QString>

namespace vantorix::ui {

// The keyboard layout a picture shows legends for. Plain shows the keys every
// layout shares; a regional layout adds the legends of its own keys.
enum class KeyboardLayout { Plain, Japanese, Korean };

// A key of a device picture. Over its own look it draws the light image
// while the light overlay is on and the key-set image (the mark of a key
// whose assignment differs from the factory one) unless that is hidden.
// "selected" is the drag-selection state; style sheets can show it with
// [selected="true"].
// A key whose legend belongs to one regional layout ("legendlayout":
// "japanese" or "korean") shows it only while the picture shows that
// layout, and stays blank otherwise; keys without one always show theirs.
class CDeviceKeyButtonUI : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QString lightimage READ lightImage WRITE setLightImage)
    Q_PROPERTY(QString keysetimage READ keySetImage WRITE setKeySetImage)
    Q_PROPERTY(QString gmnametextcolor READ gmNameTextColour WRITE setGmNameTextColour)
    Q_PROPERTY(bool selected READ isSelected WRITE setSelected)
    Q_PROPERTY(QString legendlayout READ legendLayout WRITE setLegendLayout)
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

    QString legendLayout() const { return m_legendLayout; }
    void setLegendLayout(const QString& layout);
    void setKeyboardLayout(KeyboardLayout layout);
    // The legend drawn on the key in the current layout.
    QString shownLegend() const;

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
    QString m_legendLayout;
    KeyboardLayout m_layout = KeyboardLayout::Plain;
    QColor m_ledColour;
    bool m_lightOverlay = false;
    bool m_keySetImageHidden = true;
    bool m_selected = false;
};

} // namespace vantorix::ui
