/*
 * Builds an isolated sound server and session bus for tests of the capture companion. SetUp works
 * in order: a temporary runtime and home folder, a private dbus-daemon, then pulseaudio with a
 * null sink named test that becomes the default output. After that it claims the program's bus
 * name and routes the companion's CopyData signals into a LevelReceiver. Tests then call
 * startCompanion, send commands through command and feed sound with playTone, and TearDown undoes
 * all of this. Each process is wrapped in a Child, which ends the process when the Child is
 * destroyed.
 */
#pragma once

// A sound server and a session bus of the test's own: a null sink is the
// default output, and a generated tone can be played into it. The test owns
// the program's bus name, so the companion takes its commands.
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "lighting/audio_capture_protocol.h"
#include "private_session_bus.h"
#include "test_locations.h"

namespace vantorix::audio_capture {

// Bound in milliseconds for each wait in SetUp and startCompanion.
inline constexpr int kStartTimeoutMs = 10000;
inline constexpr int kToneSeconds = 20; // longer than the test waits; killed at the end
inline constexpr double kToneHz = 1000.0;

// Creates one QCoreApplication per test process on first call; argc and argv are static because Qt
// needs them valid for the application's whole lifetime.
inline QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "audio_capture_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// A child process that is ended when the test is done with it.
class Child {
public:
    // Configures the process without starting it; callers start it through process(). Standard
    // error is forwarded, so a child's messages show in the test output.
    Child(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
    {
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setProgram(program);
        m_process.setArguments(arguments);
    }
    // Asks the process to terminate, and kills it if it has not exited within 3 seconds, then
    // waits up to 3 more seconds.
    ~Child()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
};

// The level data the "program" (this test) receives.
class LevelReceiver : public QObject {
    Q_OBJECT
public:
    // Stays empty until a frame of the right size arrives; each later frame replaces it.
    std::optional<QList<int>> spectrum;
    std::optional<QList<int>> bands;
    // Counted on band messages only, so each frame is counted once even though spectrum and bands
    // arrive separately.
    int frames = 0;

public Q_SLOTS:
    // Keeps data only when its kind is known and its length matches that kind's size; anything
    // else is dropped.
    void CopyData(int kind, const QList<int>& data)
    {
        if (kind == kSpectrumData && data.size() == kSpectrumSize)
            spectrum = data;
        else if (kind == kLevelsData && data.size() == kLevelCount) {
            bands = data;
            ++frames;
        }
    }
};

// Returns the first maximum's index, or 0 for an empty list.
inline int loudestIndex(const QList<int>& values)
{
    return static_cast<int>(std::max_element(values.begin(), values.end()) - values.begin());
}

class SoundServerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        application();
        // A missing tool skips the test instead of failing it.
        for (const char* tool : {"pulseaudio", "pactl", "pacat", "dbus-daemon"})
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                GTEST_SKIP() << tool << " is not installed; the companion is not measured";
        ASSERT_TRUE(m_dir.isValid());
        const QString run = m_dir.filePath(QStringLiteral("run"));
        const QString home = m_dir.filePath(QStringLiteral("home"));
        QDir().mkpath(run);
        QDir().mkpath(home);
        // Restricts the runtime folder to its owner, as XDG_RUNTIME_DIR is expected to be.
        QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_bus = std::make_unique<vantorix::testing::PrivateSessionBus>();
        ASSERT_TRUE(m_bus->started()) << "dbus-daemon does not start";
        m_busAddress = QString::fromStdString(m_bus->address());
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), run);
        m_env.insert(QStringLiteral("HOME"), home);
        m_env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
        // Clients reach the server through a socket under the test's own runtime folder.
        m_env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + run + QStringLiteral("/pulse/native"));
        m_env.remove(QStringLiteral("DISPLAY"));

        // With -n no default configuration is loaded, so only the two listed modules run.
        // --exit-idle-time=-1 keeps the server up while nothing plays.
        m_sound = std::make_unique<Child>(
            QStringLiteral("pulseaudio"),
            QStringList{QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                        QStringLiteral("--load=module-native-protocol-unix"),
                        QStringLiteral("--load=module-null-sink sink_name=test"), QStringLiteral("--log-level=error")},
            m_env);
        m_sound->process().start();
        ASSERT_TRUE(m_sound->process().waitForStarted()) << "pulseaudio does not start";
        // The server is up when it answers; the null sink then becomes the
        // default output, whose monitor the companion records.
        ASSERT_TRUE(QTest::qWaitFor([this] { return runTool(QStringLiteral("pactl"), {QStringLiteral("info")}); },
                                    kStartTimeoutMs))
            << "pulseaudio does not answer";
        ASSERT_TRUE(runTool(QStringLiteral("pactl"), {QStringLiteral("set-default-sink"), QStringLiteral("test")}));

        // Retries until the private bus accepts a connection named program, which TearDown
        // disconnects.
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                m_connection = QDBusConnection::connectToBus(m_busAddress, QStringLiteral("program"));
                return m_connection.isConnected();
            },
            kStartTimeoutMs))
            << "the private bus does not answer";
        // Owning kProgramService makes this process the program the companion reports to.
        ASSERT_TRUE(m_connection.registerService(QLatin1String(kProgramService)));
        // Signals are delivered only while the event loop runs, as it does inside QTest::qWaitFor.
        ASSERT_TRUE(m_connection.connect(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
                                         QLatin1String(kCopyDataMember), &m_receiver,
                                         SLOT(CopyData(int, QList<int>))));
    }

    // Ends the tone and the companion, which use the server and the bus, before the server and the
    // bus themselves.
    void TearDown() override
    {
        m_tone.reset();
        m_companion.reset();
        // Drops this object's reference so that disconnectFromBus can close the connection.
        // stranger is closed too, in case a test opened a second client under that name.
        m_connection = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(QStringLiteral("program"));
        QDBusConnection::disconnectFromBus(QStringLiteral("stranger"));
        m_sound.reset();
        m_bus.reset();
    }

    // Programs this process starts itself (not through Child) meet the
    // test's bus and sound server too.
    void adoptEnvironment() const
    {
        // Copies the four variables into this process's own environment, so programs started later
        // inherit them.
        for (const char* name : {"XDG_RUNTIME_DIR", "HOME", "DBUS_SESSION_BUS_ADDRESS", "PULSE_SERVER"})
            qputenv(name, m_env.value(QLatin1String(name)).toLocal8Bit());
    }

    // True only when the tool exits normally with code 0 within 5 seconds; a tool that cannot
    // start also yields false.
    bool runTool(const QString& tool, const QStringList& arguments)
    {
        QProcess process;
        process.setProcessEnvironment(m_env);
        process.start(tool, arguments);
        return process.waitForFinished(5000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    }

    void startCompanion()
    {
        // The companion is found at the build's VANTORIX_AUDIO_CAPTURE path and runs with the test
        // environment.
        m_companion = std::make_unique<Child>(QString::fromUtf8(VANTORIX_AUDIO_CAPTURE), QStringList{}, m_env);
        m_companion->process().start();
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return m_connection.interface()->isServiceRegistered(QLatin1String(kService)).value(); },
            kStartTimeoutMs))
            << "the companion does not take its bus name";
    }

    // Sends c and a 64-bit value, blocking up to 5 seconds. Returns the companion's integer reply,
    // or -1 when the call fails or times out.
    int command(QDBusConnection& connection, Command c, qint64 value = 0)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                                           QLatin1String(kInterface), QLatin1String(kCommandMethod));
        call << static_cast<int>(c) << static_cast<qlonglong>(value);
        const QDBusReply<int> reply = connection.call(call, QDBus::Block, 5000);
        return reply.isValid() ? reply.value() : -1;
    }

    void playTone()
    {
        // Writes the tone to a raw file so pacat can read it as standard input.
        const QString file = m_dir.filePath(QStringLiteral("tone.raw"));
        QFile raw(file);
        ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
        QByteArray bytes;
        // At 4 bytes per float, the buffer holds kSampleRate * kToneSeconds mono samples at half
        // amplitude.
        const int samples = kSampleRate * kToneSeconds;
        bytes.resize(samples * static_cast<int>(sizeof(float)));
        auto* out = reinterpret_cast<float*>(bytes.data());
        for (int i = 0; i < samples; ++i)
            out[i] = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * kToneHz * i / kSampleRate));
        raw.write(bytes);
        raw.close();
        // The rate given to pacat must equal the kSampleRate used for the samples, or the tone
        // plays at a frequency other than kToneHz.
        m_tone = std::make_unique<Child>(QStringLiteral("pacat"),
                                         QStringList{QStringLiteral("--playback"), QStringLiteral("--device=test"),
                                                     QStringLiteral("--format=float32le"),
                                                     QStringLiteral("--rate=44100"), QStringLiteral("--channels=1"),
                                                     QStringLiteral("--raw")},
                                         m_env);
        m_tone->process().setStandardInputFile(file);
        m_tone->process().start();
        ASSERT_TRUE(m_tone->process().waitForStarted());
    }

    // Holds run, home and tone.raw, and is removed when the fixture is destroyed.
    QTemporaryDir m_dir;
    QString m_busAddress;
    QProcessEnvironment m_env;
    std::unique_ptr<vantorix::testing::PrivateSessionBus> m_bus;
    std::unique_ptr<Child> m_sound;
    std::unique_ptr<Child> m_companion;
    std::unique_ptr<Child> m_tone;
    // Unconnected placeholder until SetUp connects it to the private bus.
    QDBusConnection m_connection{QString()};
    LevelReceiver m_receiver;
};

} // namespace vantorix::audio_capture
