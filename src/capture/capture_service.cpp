/*
 * Publishes the capture commands on the session bus, passes them to `CaptureCommands` once the
 * caller is accepted, and sends level frames to the registered client as targeted signals. Frames
 * come from the recorder's thread and are queued onto this object's thread before anything touches
 * the bus or the command state. Registering a client starts a watcher, and quit requests reach
 * `quitRequested` either from the Quit command or when that client leaves the bus.
 */
#include "capture_service.h"

#include <cstdio>

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QMetaObject>
#include <QTimer>

namespace vantorix::audio_capture {
namespace {

QList<int> listOf(std::span<const int> values)
{
    return QList<int>(values.begin(), values.end());
}

} // namespace

CaptureService::CaptureService(QDBusConnection bus, QObject* parent)
    : QObject(parent),
      m_bus(std::move(bus)),
      m_recorder(
          // Frames arrive on the recording thread; the bus is spoken on this one.
          [this](const LevelFrame& frame) {
              QMetaObject::invokeMethod(this, [this, frame] { sendFrame(frame); }, Qt::QueuedConnection);
          },
          [this](const std::string& reason) {
              std::fprintf(stderr, "vantorix-audio-capture: recording stopped: %s\n", reason.c_str());
              // A failed recording is turned into a StopRecording on this thread, so `recording()`
              // stops claiming a recording that no longer runs.
              QMetaObject::invokeMethod(
                  this, [this] { m_commands.handle(static_cast<int>(Command::StopRecording), 0, m_commands.client()); },
                  Qt::QueuedConnection);
          }),
      m_commands({[this] {
                      if (m_recorder.start())
                          return true;
                      std::fprintf(stderr, "vantorix-audio-capture: cannot record: %s\n",
                                   m_recorder.lastError().c_str());
                      return false;
                  },
                  [this] { m_recorder.stop(); }})
{
}

CaptureService::~CaptureService()
{
    // Stops the recorder whatever the command state says.
    m_recorder.stop();
}

bool CaptureService::publish()
{
    if (!m_bus.isConnected()) {
        std::fprintf(stderr, "vantorix-audio-capture: no session bus\n");
        return false;
    }
    // The object is registered before the name is claimed, so a caller that finds the name also
    // finds the object.
    if (!m_bus.registerObject(QLatin1String(kPath), this, QDBusConnection::ExportAllSlots)) {
        std::fprintf(stderr, "vantorix-audio-capture: cannot register %s\n", kPath);
        return false;
    }
    if (!m_bus.registerService(QLatin1String(kService))) {
        std::fprintf(stderr, "vantorix-audio-capture: %s is taken (another copy runs)\n", kService);
        return false;
    }
    return true;
}

bool CaptureService::callerAllowed()
{
    // Called directly (not over the bus): a test or this program itself.
    if (!calledFromDBus())
        return true;
    const QString sender = message().service();
    // The sender's unique name must equal the current owner of the program's name; when the
    // program is not on the bus, the owner is empty and every bus caller is refused.
    const QString owner = m_bus.interface()->serviceOwner(QLatin1String(kProgramService)).value();
    return !owner.isEmpty() && sender == owner;
}

int CaptureService::AudioCapture(int command, qlonglong value)
{
    if (!callerAllowed())
        return kRefused;
    // A direct call registers an empty client, which `delivers()` treats as nobody.
    const QString caller = calledFromDBus() ? message().service() : QString();
    const int result = m_commands.handle(command, value, caller.toStdString());
    if (command == static_cast<int>(Command::Register) && result == kDone)
        watchClient();
    if (m_commands.quitRequested())
        QTimer::singleShot(0, this, &CaptureService::quitRequested);
    return result;
}

int CaptureService::CopyData(int kind, const QList<int>& data)
{
    // Fewer than kStyleColourSize values are refused; extra values are ignored.
    if (!callerAllowed() || kind != kStyleColourData || data.size() < kStyleColourSize)
        return kRefused;
    std::array<std::int32_t, kStyleColourSize> block{};
    std::copy_n(data.begin(), kStyleColourSize, block.begin());
    return m_commands.setStyleColour(block);
}

void CaptureService::watchClient()
{
    // Only the latest registered client is watched; the old watcher is dropped first.
    delete m_clientWatcher;
    m_clientWatcher = new QDBusServiceWatcher(QString::fromStdString(m_commands.client()), m_bus,
                                              QDBusServiceWatcher::WatchForUnregistration, this);
    // A program that went away without stopping us leaves nobody to listen.
    connect(m_clientWatcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        m_commands.handle(static_cast<int>(Command::Quit), 0, m_commands.client());
        Q_EMIT quitRequested();
    });
}

void CaptureService::sendFrame(const LevelFrame& frame)
{
    // Recording is checked again because frames queued before a stop can still arrive afterwards.
    if (!m_commands.delivers() || !m_commands.recording())
        return;
    const QString client = QString::fromStdString(m_commands.client());
    // Each frame goes out as two signals, spectrum first and then band levels, each carrying its
    // kind and its values.
    for (auto [kind, values] : {std::pair{kSpectrumData, listOf(frame.spectrum)}, std::pair{kLevelsData, listOf(frame.bands)}}) {
        QDBusMessage signal = QDBusMessage::createTargetedSignal(client, QLatin1String(kPath),
                                                                 QLatin1String(kInterface),
                                                                 QLatin1String(kCopyDataMember));
        signal << kind << QVariant::fromValue(values);
        m_bus.send(signal);
    }
}

} // namespace vantorix::audio_capture
