#pragma once

#include <array>
#include <functional>
#include <string>

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

namespace vantorix {
class CQuillonMouseDevice;
}

namespace vantorix::ui {

class DevicePageView;
class Skin;

// The mouse page's settings: the five DPI stages (slider, edit, enable and
// select boxes, colour swatch, which opens the colour window), the polling
// rate, the pointer values (speed, precision, scrolling, double-click time),
// and the buttons: their tool tips and the key list "device_setkeyinfo_list"
// of what each one is set to do (a row picks its button for the key editor
// and shows while that button is the one edited). It shows the mouse model
// and hands each change, with the profile save and the device write it
// needs, to the page's write queue as one job, so the model is changed on
// one thread only and the window never waits for the mouse.
class MouseSettingsPanel : public QObject {
    Q_OBJECT
public:
    static constexpr int kStages = 5;
    static constexpr int kPollingRates = 5;

    static constexpr int kKeyRowHeight = 25; // the least; a larger font makes it taller

    MouseSettingsPanel(DevicePageView& page, const Skin& skin);

    // Shows the model (not while writes are waiting: the controls then hold
    // what the user chose).
    void refresh();

private:
    template <class T>
    T* control(const QString& prefix, int number = -1) const;
    void connectInput();
    void showStages();
    void showPointer();
    void showKeys();
    QWidget* keyRow(QWidget* list, int row);
    void chooseStageColour(int stage);
    // Queues a change of the model; `write` also writes the settings record.
    enum class Write { Record, ProfileOnly };
    void change(std::function<void(CQuillonMouseDevice&)> apply, Write write, std::string key);
    int positionOfSlider(int stage) const;
    void showStageDpi(int stage, int position);
    void showStageEnabled(int stage, bool on);

    DevicePageView& m_page;
    CQuillonMouseDevice& m_mouse;
    const Skin& m_skin;
    std::array<QColor, kStages> m_stageColours;
    bool m_showing = false;
};

} // namespace vantorix::ui
