#pragma once

#include <memory>

#include <QPushButton>
#include <QString>

#include "ui/kit/skin_image.h"

namespace vantorix {
class TimerService;
}

namespace vantorix::ui {

class WindowTimers;

// The macro record button. While pulsing, its pulse image fades between 255
// and 80 in steps of 20 every 50 ms (255, 235, ..., 95, 80, 100, ..., 240,
// 255, 235, ...), drawn as the button's normal image.
class CRedioMacroButtonUI : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QString redioimage READ pulseImage WRITE setPulseImage)
public:
    static constexpr char kClassName[] = "RedioMacroButton";
    static constexpr int kPulseTimerId = 100;
    static constexpr int kPulseIntervalMs = 50;

    explicit CRedioMacroButtonUI(QWidget* parent = nullptr);
    ~CRedioMacroButtonUI() override;

    QString pulseImage() const { return m_pulseImage; }
    void setPulseImage(const QString& image);

    void startPulse();
    void stopPulse();
    bool isPulsing() const { return m_pulsing; }

    int fade() const { return m_fade; }
    // The normal image the pulse last set ("res='...' fade='n'"), empty before.
    QString normalImage() const { return m_normalImage.toString(); }

    // The pulse runs on the Qt event loop unless given another service.
    void setTimerService(TimerService& service);

    // One step of the pulse, as the timer takes it.
    void pulseStep();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void onTimer(int id);

    QString m_pulseImage;
    SkinImage m_normalImage;
    int m_fade = 255;
    bool m_fadingDown = true;
    bool m_pulsing = false;
    std::unique_ptr<TimerService> m_ownService;
    std::unique_ptr<WindowTimers> m_timers;
};

} // namespace vantorix::ui
