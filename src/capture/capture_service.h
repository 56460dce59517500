#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QString>

#include "capture_commands.h"
#include "pulse_recorder.h"

class QDBusServiceWatcher;

namespace vantorix::audio_capture {

// The companion on the session bus: takes the numbered commands and the
// style colour from the program, and sends the level data of every recorded
// frame to the program that registered (a signal addressed to it alone).
//
// Only the owner of the program's bus name may command it; anyone else is
// refused with kRefused. It quits on command 5, and when the registered
// program leaves the bus without saying so.
class CaptureService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.vantorix.AudioCapture")
public:
    explicit CaptureService(QDBusConnection bus, QObject* parent = nullptr);
    ~CaptureService() override;

    // Registers the object and takes the service name; false (with a line
    // on stderr) when the bus or the name cannot be had.
    bool publish();

public Q_SLOTS:
    // The audio capture message: command number and value.
    int AudioCapture(int command, qlonglong value);
    // A data block from the program; only the style colour is taken.
    int CopyData(int kind, const QList<int>& data);

Q_SIGNALS:
    void quitRequested();

private:
    bool callerAllowed();
    void sendFrame(const LevelFrame& frame);
    void watchClient();

    QDBusConnection m_bus;
    PulseRecorder m_recorder;
    CaptureCommands m_commands;
    QDBusServiceWatcher* m_clientWatcher = nullptr;
};

} // namespace vantorix::audio_capture
