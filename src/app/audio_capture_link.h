#pragma once

#include <array>
#include <cstdint>

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "lighting/audio_capture_protocol.h"

class QDBusServiceWatcher;
class QProcess;

namespace vantorix::app {

// The program's side of the capture companion (vantorix-audio-capture): it
// starts the companion when asked to, sends it the numbered commands and
// the style colour over the session bus, and hands on the level data the
// companion sends back. Nothing here waits on the bus: replies come back
// through the event loop.
class AudioCaptureLink : public QObject {
    Q_OBJECT
public:
    // What the user is told about the companion.
    enum class State {
        Idle,          // not asked for yet
        Starting,      // started, its bus name not seen yet
        Running,       // recording and sending
        NoBus,         // no session bus
        NoCompanion,   // the program is not installed (or does not start)
        NoSoundServer, // it runs, but nothing records
        Stopped,       // it went away
    };
    // The language key of a state's text; empty for Idle.
    static const char* textKey(State state);

    // `program`: the companion's path; empty: locateCompanion().
    explicit AudioCaptureLink(QDBusConnection bus, QString program = {}, QObject* parent = nullptr);
    ~AudioCaptureLink() override;

    // The companion beside this program's executable, else on PATH; empty
    // when there is none.
    static QString locateCompanion();

    // When the companion runs already: commands 0, 3, 1 and the style colour.
    // With `startIfMissing`, a companion that does not run is started first.
    void contact(bool startIfMissing);
    // Commands 2, 4, 5, sent without waiting; the companion we started gets
    // a bounded time to end.
    void stop();
    // Commands 6..8 (the colour sliders) and the style colour; the colour is
    // kept and sent again on every contact.
    void sendCommand(audio_capture::Command command, qint64 value = 0);
    void sendStyleColour(const std::array<std::int32_t, audio_capture::kStyleColourSize>& block);

    State state() const { return m_state; }
    bool companionPresent() const;

Q_SIGNALS:
    void stateChanged(vantorix::app::AudioCaptureLink::State state);
    void spectrum(const QList<int>& levels);
    void levels(const QList<int>& bands);

private Q_SLOTS:
    void onCopyData(int kind, const QList<int>& data);

private:
    void setState(State state);
    void companionAppeared();
    void sendColour();

    QDBusConnection m_bus;
    QString m_program;
    QPointer<QProcess> m_process;
    QDBusServiceWatcher* m_watcher = nullptr;
    std::array<std::int32_t, audio_capture::kStyleColourSize> m_colour{};
    bool m_colourKnown = false;
    bool m_contactWanted = false;
    State m_state = State::Idle;
};

} // namespace vantorix::app
