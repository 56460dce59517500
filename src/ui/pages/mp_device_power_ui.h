#pragma once

#include <string>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "devicelink/device_catalogue.h"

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

    CMpDevicePowerUI(const Skin& skin, DeviceKind kind, int variant, QWidget* parent = nullptr);

    void showPower(const PowerDisplay& display, bool statusKnown);

    DeviceKind kind() const { return m_kind; }
    int variant() const { return m_variant; }

private:
    // A skin picture in a label, drawn again only when the picture or the
    // label's size changed: status updates come every few seconds and
    // mostly repeat the last one.
    struct ShownPicture {
        QPointer<QLabel> label;
        QString shown; // picture, size and pixel ratio it was drawn for
        void show(const std::string& image);
    };

    const Skin& m_skin;
    DeviceKind m_kind;
    int m_variant;
    QPointer<QWidget> m_layout;
    QPointer<QLabel> m_value;
    QPointer<QWidget> m_wirelessLogo;
    QPointer<CCircleProgressUI> m_progress;
    ShownPicture m_status;
    ShownPicture m_phone;
    QPointer<QLabel> m_phoneText;
    QPointer<QWidget> m_wired;
};

} // namespace vantorix::ui
