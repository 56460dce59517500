#pragma once

#include <functional>
#include <string>

#include <QObject>
#include <QPointer>
#include <QString>

namespace vantorix {
class CQuillonMouseDevice;
}

namespace vantorix::ui {

class DevicePageView;

// The mouse page's settings: the five DPI stages (slider, edit, enable and
// select boxes, colour swatch), the polling rate, and the pointer values
// (speed, precision, scrolling, double-click time). It shows the mouse model
// and hands each change, with the profile save and the device write it
// needs, to the page's write queue as one job, so the model is changed on
// one thread only and the window never waits for the mouse.
class MouseSettingsPanel : public QObject {
    Q_OBJECT
public:
    static constexpr int kStages = 5;
    static constexpr int kPollingRates = 5;

    explicit MouseSettingsPanel(DevicePageView& page);

    // Shows the model (not while writes are waiting: the controls then hold
    // what the user chose).
    void refresh();

private:
    template <class T>
    T* control(const QString& prefix, int number = -1) const;
    void connectInput();
    void showStages();
    void showPointer();
    // Queues a change of the model; `write` also writes the settings record.
    enum class Write { Record, ProfileOnly };
    void change(std::function<void(CQuillonMouseDevice&)> apply, Write write, std::string key);
    int positionOfSlider(int stage) const;
    void showStageDpi(int stage, int position);
    void showStageEnabled(int stage, bool on);

    DevicePageView& m_page;
    CQuillonMouseDevice& m_mouse;
    bool m_showing = false;
};

} // namespace vantorix::ui
