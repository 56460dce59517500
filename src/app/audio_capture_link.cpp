/*
 * Drives a separate audio-capture companion over D-Bus and reports its state. contact() either
 * finds the companion's service already registered or starts the program. The service watcher then
 * calls companionAppeared() while m_contactWanted is set. That sends the start commands and any
 * stored style colour, and the StartRecording reply decides between Running and NoSoundServer.
 * Spectrum and level blocks arrive as a bus signal and leave as Qt signals; stop() sends the stop
 * commands and waits for a process this link started.
 */
#include "audio_capture_link.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "platform/debug_line.h"

namespace vantorix::app {
namespace {

namespace ac = audio_capture;

// The style colour call gives up after this, as the companion was never
// waited for longer.
constexpr int kStyleColourTimeoutMs = 1500;
// How long the companion we started gets to end after command 5.
constexpr int kQuitWaitMs = 1500;

QDBusMessage callTo(const char* member)
{
    return QDBusMessage::createMethodCall(QLatin1String(ac::kService), QLatin1String(ac::kPath),
                                          QLatin1String(ac::kInterface), QLatin1String(member));
}

// Every command is the same method with two arguments: the command's number as int and its value
// as a 64-bit integer.
QDBusMessage commandCall(ac::Command command, qint64 value)
{
    QDBusMessage call = callTo(ac::kCommandMethod);
    call << static_cast<int>(command) << static_cast<qlonglong>(value);
    return call;
}

} // namespace

// Maps each state to its text key; the final return only covers values outside the enum.
const char* AudioCaptureLink::textKey(State state)
{
    switch (state) {
    case State::Idle:
        return "";
    case State::Starting:
        return "audio_capture_starting";
    case State::Running:
        return "audio_capture_running";
    case State::NoBus:
        return "audio_capture_no_bus";
    case State::NoCompanion:
        return "audio_capture_no_companion";
    case State::NoSoundServer:
        return "audio_capture_no_server";
    case State::Stopped:
        return "audio_capture_stopped";
    }
    return "";
}

// An empty program means the companion is searched for. Without a bus connection the link gets no
// watcher or signal, and contact() reports NoBus.
AudioCaptureLink::AudioCaptureLink(QDBusConnection bus, QString program, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_program(program.isEmpty() ? locateCompanion() : std::move(program))
{
    if (!m_bus.isConnected())
        return;
    m_bus.connect(QLatin1String(ac::kService), QLatin1String(ac::kPath), QLatin1String(ac::kInterface),
                  QLatin1String(ac::kCopyDataMember), this, SLOT(onCopyData(int, QList<int>)));
    m_watcher = new QDBusServiceWatcher(QLatin1String(ac::kService), m_bus,
                                        QDBusServiceWatcher::WatchForRegistration
                                            | QDBusServiceWatcher::WatchForUnregistration,
                                        this);
    // Only answers a registration that contact() asked for, so a companion started elsewhere gets
    // no start commands unasked.
    connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] {
        if (m_contactWanted)
            companionAppeared();
    });
    // Other states are kept, so an error such as NoCompanion stays shown after the service goes.
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        if (m_state == State::Running || m_state == State::Starting)
            setState(State::Stopped);
    });
}

AudioCaptureLink::~AudioCaptureLink()
{
    // A companion still running when the link goes ends with the program,
    // which it notices by itself when the program leaves the bus.
    if (m_process)
        m_process->disconnect(this);
}

// Looks next to the running program first, then on PATH. findExecutable gives an empty string when
// both fail, which contact() turns into NoCompanion.
QString AudioCaptureLink::locateCompanion()
{
    const QString name = QLatin1String(ac::kProgramName);
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(name);
    if (QFileInfo(beside).isExecutable())
        return beside;
    return QStandardPaths::findExecutable(name);
}

bool AudioCaptureLink::companionPresent() const
{
    // A blocking bus query; an invalid reply reads as false.
    return m_bus.isConnected() && m_bus.interface()->isServiceRegistered(QLatin1String(ac::kService)).value();
}

void AudioCaptureLink::setState(State state)
{
    // Signals only real changes.
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

void AudioCaptureLink::contact(bool startIfMissing)
{
    // Without a bus, a probe (startIfMissing false) stays silent; only a start request reports
    // NoBus.
    if (!m_bus.isConnected()) {
        if (startIfMissing)
            setState(State::NoBus);
        return;
    }
    if (companionPresent()) {
        m_contactWanted = true;
        companionAppeared();
        return;
    }
    // A probe never starts the companion, and no second copy starts while one this link started
    // still runs.
    if (!startIfMissing || (m_process && m_process->state() != QProcess::NotRunning))
        return;
    if (m_program.isEmpty()) {
        debugLine("vantorix-audio-capture not found");
        setState(State::NoCompanion);
        return;
    }
    // Set before starting, so the watcher's registration signal leads to companionAppeared().
    m_contactWanted = true;
    auto* process = new QProcess(this);
    m_process = process;
    process->setProgram(m_program);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            setState(State::NoCompanion);
    });
    connect(process, &QProcess::finished, this, [this, process](int exitCode) {
        // Ending before it took its name: it could not run here (another
        // copy, no bus); after that it was stopped or quit on its own.
        if (m_state == State::Starting)
            setState(exitCode == 0 ? State::Stopped : State::NoCompanion);
        process->deleteLater();
    });
    // Set before start(), so a FailedToStart error can still replace it with NoCompanion.
    setState(State::Starting);
    process->start();
}

void AudioCaptureLink::companionAppeared()
{
    // Cleared first, so a later re-registration sends nothing unless contact() is called again.
    m_contactWanted = false;
    // One connection keeps the calls in order: 0 and 3 arrive before 1.
    for (ac::Command command : ac::kStartCommands) {
        const QDBusPendingCall pending = m_bus.asyncCall(commandCall(command, 0));
        if (command != ac::Command::StartRecording)
            continue;
        // Only StartRecording's reply is watched. An error reply or any value other than kDone
        // counts as NoSoundServer.
        auto* watcher = new QDBusPendingCallWatcher(pending, this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
            const QDBusPendingReply<int> reply = *call;
            call->deleteLater();
            setState(reply.isValid() && reply.value() == ac::kDone ? State::Running : State::NoSoundServer);
        });
    }
    // A colour set before the companion appeared is sent now.
    sendColour();
}

void AudioCaptureLink::stop()
{
    m_contactWanted = false;
    // send() waits for no reply.
    if (companionPresent())
        for (ac::Command command : ac::kStopCommands)
            m_bus.send(commandCall(command, 0));
    if (m_process && m_process->state() != QProcess::NotRunning) {
        // Disconnected first so its finished handler can't change the state. It then blocks for up
        // to kQuitWaitMs and kills the process if it is still running.
        m_process->disconnect(this);
        if (!m_process->waitForFinished(kQuitWaitMs))
            m_process->kill();
    }
    // Idle, whatever the companion did.
    setState(State::Idle);
}

void AudioCaptureLink::sendCommand(ac::Command command, qint64 value)
{
    // Commands to an absent companion are dropped, not queued.
    if (companionPresent())
        m_bus.asyncCall(commandCall(command, value));
}

void AudioCaptureLink::sendStyleColour(const std::array<std::int32_t, ac::kStyleColourSize>& block)
{
    // Kept even when no companion is there, so companionAppeared() can send it later.
    m_colour = block;
    m_colourKnown = true;
    if (companionPresent())
        sendColour();
}

void AudioCaptureLink::sendColour()
{
    // Nothing is sent before a first sendStyleColour().
    if (!m_colourKnown)
        return;
    QDBusMessage call = callTo(ac::kCopyDataMember);
    // The kind number first, then the block as a list of ints, the same shape onCopyData receives.
    call << ac::kStyleColourData << QVariant::fromValue(QList<int>(m_colour.begin(), m_colour.end()));
    m_bus.asyncCall(call, kStyleColourTimeoutMs);
    debugLine("2222222222");
}

// mid(0, n) keeps the first n values, shorter blocks pass whole, and other kinds are ignored.
void AudioCaptureLink::onCopyData(int kind, const QList<int>& data)
{
    // Blocks longer than their buffer are cut to it.
    if (kind == ac::kSpectrumData)
        Q_EMIT spectrum(data.mid(0, ac::kSpectrumSize));
    else if (kind == ac::kLevelsData)
        Q_EMIT levels(data.mid(0, ac::kLevelCount));
}

} // namespace vantorix::app
