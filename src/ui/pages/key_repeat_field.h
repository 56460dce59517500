#pragma once

#include <chrono>
#include <optional>

#include <QObject>
#include <QPointer>

#include "platform/timer_service.h"

class QKeyEvent;
class QWidget;

namespace vantorix::ui {

// The key-repeat test field of the keyboard page. A text field gets the
// desktop's own auto-repeat, not the one the user is choosing, so the field
// ignores the desktop's repeated key events and repeats a held key itself at
// the chosen rate after the chosen delay: the user feels the setting before
// taking it over into the desktop's keyboard settings.
class KeyRepeatField : public QObject {
    Q_OBJECT
public:
    // The rate scale of the page's slider: 0 repeats 2.5 times a second, the
    // top 30 times.
    static constexpr int kSlowestRate = 0;
    static constexpr int kFastestRate = 31;
    // Delay index 0..3: 250, 500, 750 or 1000 ms before the first repeat.
    static constexpr int kDelayCount = 4;

    // Watches `field` (any text input); timers from `timers`, which must
    // outlive this object.
    KeyRepeatField(QWidget* field, TimerService& timers, QObject* parent = nullptr);
    ~KeyRepeatField() override;

    // Out-of-range values are clamped.
    void setRepeat(int rate, int delayIndex);

    std::chrono::milliseconds delay() const { return m_delay; }
    std::chrono::milliseconds interval() const { return m_interval; }
    bool repeating() const { return m_held.has_value(); }

    static std::chrono::milliseconds delayOf(int delayIndex);
    static std::chrono::milliseconds intervalOf(int rate);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct HeldKey {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        quint32 scanCode;
        quint32 virtualKey;
        quint32 nativeModifiers;
    };
    void start(const QKeyEvent& press);
    void stop();
    void startTimer(std::chrono::milliseconds delay, TimerRepeat repeat);
    void replay();
    void firstRepeat();

    QPointer<QWidget> m_field;
    TimerService& m_timers;
    std::chrono::milliseconds m_delay;
    std::chrono::milliseconds m_interval;
    std::optional<HeldKey> m_held;
    TimerId m_timer = kNoTimer;
    bool m_replaying = false; // our own press is on its way to the field
};

} // namespace vantorix::ui
