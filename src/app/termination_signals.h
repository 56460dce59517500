#pragma once

#include <functional>

#include <QObject>

class QSocketNotifier;

namespace vantorix::app {

// Turns SIGTERM (the desktop session ending, a service manager stopping the
// program) and SIGINT (Ctrl+C on the terminal it was started from) into a
// call on the UI thread, so the program ends the orderly way instead of
// being cut off. The handler only writes the signal's number to a pipe (all
// it may safely do); the event loop reads it there. One instance at a time;
// the default handling comes back when it goes.
class TerminationSignals : public QObject {
public:
    using Handler = std::function<void(int signal)>;

    explicit TerminationSignals(Handler handler, QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // Whether the handlers are in place (a pipe could be had).
    bool installed() const { return m_notifier != nullptr; }

private:
    void takeSignals();

    Handler m_handler;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace vantorix::app
