#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;

namespace vantorix {
struct PowerDisplay;
}

namespace vantorix::ui {

class CCircleProgressUI;
class Skin;

// A device's power item: battery ring and value, power state, the wireless
// logo and, on the mouse pad, the phone lying on it.
class CMpDevicePowerUI : public QWidget {
    Q_OBJECT
public:
    static constexpr char kLayoutFile[] = "XML/CustomControlXML/MpDevicePower.ui";

    CMpDevicePowerUI(const Skin& skin, int kind, int variant, QWidget* parent = nullptr);

    void showPower(const PowerDisplay& display, bool statusKnown);

    int kind() const { return m_kind; }
    int variant() const { return m_variant; }

private:
    const Skin& m_skin;
    int m_kind;
    int m_variant;
    QPointer<QWidget> m_layout;
    QPointer<QLabel> m_value;
    QPointer<QWidget> m_wirelessLogo;
    QPointer<CCircleProgressUI> m_progress;
    QPointer<QLabel> m_status;
    QPointer<QLabel> m_phone;
    QPointer<QWidget> m_wired;
};

} // namespace vantorix::ui
