#include "key_repeat_field.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace vantorix::ui {

namespace {

// The rate scale runs evenly from 2.5 to 30 repeats a second, as desktop
// keyboard settings have long shown it.
constexpr double kSlowestPerSecond = 2.5;
constexpr double kFastestPerSecond = 30.0;
constexpr std::chrono::milliseconds kDelayStep{250};

// Keys that repeat: those that type, erase or move the cursor. Modifiers
// alone never do.
bool repeats(const QKeyEvent& press)
{
    switch (press.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return false;
    default:
        return press.key() != 0 && press.key() != Qt::Key_unknown;
    }
}

} // namespace

KeyRepeatField::KeyRepeatField(QWidget* field, TimerService& timers, QObject* parent)
    : QObject(parent), m_field(field), m_timers(timers), m_delay(delayOf(1)), m_interval(intervalOf(kFastestRate))
{
    if (m_field)
        m_field->installEventFilter(this);
}

KeyRepeatField::~KeyRepeatField()
{
    stop();
    if (m_field)
        m_field->removeEventFilter(this);
}

std::chrono::milliseconds KeyRepeatField::delayOf(int delayIndex)
{
    return kDelayStep * (std::clamp(delayIndex, 0, kDelayCount - 1) + 1);
}

std::chrono::milliseconds KeyRepeatField::intervalOf(int rate)
{
    const double step = (kFastestPerSecond - kSlowestPerSecond) / (kFastestRate - kSlowestRate);
    const double perSecond = kSlowestPerSecond + step * (std::clamp(rate, kSlowestRate, kFastestRate) - kSlowestRate);
    return std::chrono::milliseconds(std::lround(1000.0 / perSecond));
}

void KeyRepeatField::setRepeat(int rate, int delayIndex)
{
    m_delay = delayOf(delayIndex);
    m_interval = intervalOf(rate);
    // A key held while the setting changes starts over with the new one.
    if (m_held)
        startTimer(m_delay, TimerRepeat::Once);
}

bool KeyRepeatField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_field || m_replaying)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* press = static_cast<QKeyEvent*>(event);
        // The desktop repeats at its own pace; the field shows ours instead.
        if (press->isAutoRepeat())
            return true;
        if (repeats(*press))
            start(*press);
        else
            stop();
        break;
    }
    case QEvent::KeyRelease: {
        const auto* release = static_cast<QKeyEvent*>(event);
        if (release->isAutoRepeat())
            return true;
        if (m_held && release->key() == m_held->key)
            stop();
        break;
    }
    case QEvent::FocusOut:
    case QEvent::Hide:
        // The release may never reach a field that lost the keyboard.
        stop();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void KeyRepeatField::start(const QKeyEvent& press)
{
    m_held = HeldKey{press.key(), press.modifiers(), press.text(), press.nativeScanCode(), press.nativeVirtualKey(),
                     press.nativeModifiers()};
    startTimer(m_delay, TimerRepeat::Once);
}

void KeyRepeatField::stop()
{
    m_held.reset();
    if (m_timer != kNoTimer)
        m_timers.cancelTimer(m_timer);
    m_timer = kNoTimer;
}

void KeyRepeatField::startTimer(std::chrono::milliseconds delay, TimerRepeat repeat)
{
    if (m_timer != kNoTimer)
        m_timers.cancelTimer(m_timer);
    const bool first = repeat == TimerRepeat::Once;
    m_timer = m_timers.startTimer(delay, repeat, [this, first] {
        if (first)
            firstRepeat();
        else
            replay();
    });
}

void KeyRepeatField::firstRepeat()
{
    m_timer = kNoTimer; // the one-shot timer is gone
    replay();
    if (m_held)
        startTimer(m_interval, TimerRepeat::Every);
}

void KeyRepeatField::replay()
{
    if (!m_held || !m_field)
        return;
    // The held key once more, as a press of its own so the field does with it
    // what it does with any key (types it, erases, moves the cursor).
    QKeyEvent press(QEvent::KeyPress, m_held->key, m_held->modifiers, m_held->scanCode, m_held->virtualKey,
                    m_held->nativeModifiers, m_held->text, false);
    m_replaying = true;
    QCoreApplication::sendEvent(m_field, &press);
    m_replaying = false;
}

} // namespace vantorix::ui
