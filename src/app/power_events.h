#pragma once

#include <functional>

#include <QObject>

namespace vantorix::app {

// Tells the program when the machine goes to sleep and wakes up, as the
// login manager announces it on the system bus. Without a system bus it
// stays silent.
class PowerEvents : public QObject {
    Q_OBJECT
public:
    explicit PowerEvents(std::function<void(bool awake)> onChange, QObject* parent = nullptr);

private Q_SLOTS:
    void onPrepareForSleep(bool sleeping);

private:
    std::function<void(bool)> m_onChange;
};

} // namespace vantorix::app
