/*
 * Tests the single-instance guard in two ways. In process, it builds SingleInstance objects on one
 * folder and calls claim(). Across processes, it starts the built program through Program with the
 * lock and socket in a temporary folder. A successful claim leaves a local socket that accepts
 * connections, and a second claim on the same folder returns false and makes the first emit
 * activationRequested. answers() is the probe every test uses to tell a listening socket from a
 * file left behind, and Program's destructor ends the process it started so no program outlives
 * its test.
 */
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "app/single_instance.h"
#include "test_locations.h"

using vantorix::app::SingleInstance;

namespace {

// Connects a fresh socket to the path and reports whether a server accepted it within 100 ms; a
// plain file or a socket nobody listens on gives false.
bool answers(const QString& socketPath)
{
    QLocalSocket probe;
    probe.connectToServer(socketPath);
    return probe.waitForConnected(100);
}

// Runs the program on the offscreen desktop with its lock and socket in `folder`.
class Program {
public:
    // With an empty runtimeFolder the folder is passed as --instance; otherwise no argument is
    // given and XDG_RUNTIME_DIR is set to runtimeFolder instead.
    explicit Program(const QString& folder, const QString& runtimeFolder = QString())
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the program start without a display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("VANTORIX_SIMULATE"), QStringLiteral("none"));
        // Profiles and settings of its own: tests run side by side and must not share files.
        const QString own = folder.isEmpty() ? runtimeFolder : folder;
        environment.insert(QStringLiteral("XDG_DATA_HOME"), QDir(own).filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(own).filePath(QStringLiteral("config")));
        // No session bus: the local-socket guard is what these starts meet,
        // and no program of the user's on a real bus answers in its place.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
        QStringList arguments;
        if (runtimeFolder.isEmpty())
            arguments << QStringLiteral("--instance") << folder;
        else
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
        m_process.setProcessEnvironment(environment);
        // Starting is asynchronous; each test waits with waitForStarted before relying on the
        // process.
        m_process.start(QString::fromUtf8(VANTORIX_PROGRAM), arguments);
    }
    // Asks the process to end, waits up to 5 s, then kills it and waits again, so the QProcess is
    // not destroyed while its program still runs.
    ~Program()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
};

} // namespace

TEST(SingleInstanceTest, ASecondClaimActivatesTheFirst)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    SingleInstance first(folder.path());
    ASSERT_TRUE(first.claim());
    // The spy is attached after the first claim and before the second, so only the activation
    // caused by the second claim is counted.
    QSignalSpy activated(&first, &SingleInstance::activationRequested);

    SingleInstance second(folder.path());
    EXPECT_FALSE(second.claim());
    // The signal may already have been delivered during second.claim(); if not, wait() runs the
    // event loop for up to 5 s so the first instance's server can take the connection.
    EXPECT_TRUE(activated.count() > 0 || activated.wait(5000));
}

TEST(SingleInstanceTest, LeftoversOfAnEndedProgramDoNotStopTheNextStart)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A socket file nobody listens on, as a crash leaves it.
    QFile stale(QDir(folder.path()).filePath(QString::fromLatin1(SingleInstance::kSocketFile)));
    // An empty regular file under the socket's name stands in for what a crash leaves.
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    {
        SingleInstance first(folder.path());
        ASSERT_TRUE(first.claim());
        // The claim succeeds despite the file, and afterwards a server listens at that path.
        EXPECT_TRUE(answers(first.socketPath()));
    }
    // The first instance was destroyed at the end of the block above, so its lock must be released
    // by then.
    SingleInstance next(folder.path());
    EXPECT_TRUE(next.claim()) << "the lock of an ended instance is free again";
}

TEST(SingleInstanceTest, WithoutAUsableFolderTheProgramRunsWithoutTheGuard)
{
    // Both an empty path and a folder that does not exist make claim() succeed, so the program
    // still starts without a guard.
    for (const QString& folder : {QString(), QStringLiteral("/nonexistent/vantorix-test")}) {
        SingleInstance instance(folder);
        EXPECT_TRUE(instance.claim()) << folder.toStdString();
    }
}

TEST(SingleInstanceTest, TheSocketLivesInTheUsersRuntimeFolder)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    // The runtime folder is made readable, writable and searchable by its owner alone, as a user's
    // runtime folder is.
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Program first(QString(), runtime.path());
    ASSERT_TRUE(first.process().waitForStarted());
    const QString socket = QDir(runtime.path()).filePath(QString::fromLatin1(SingleInstance::kSocketFile));
    // qWaitFor polls for up to 10 s because the program needs time to start and open its socket.
    EXPECT_TRUE(QTest::qWaitFor([&] { return answers(socket); }, 10000));
    EXPECT_TRUE(QFile::exists(QDir(runtime.path()).filePath(QString::fromLatin1(SingleInstance::kLockFile))));
}

TEST(SingleInstanceTest, ASecondStartOfTheProgramEndsWithZero)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    Program first(folder.path());
    ASSERT_TRUE(first.process().waitForStarted());
    const QString socket = QDir(folder.path()).filePath(QString::fromLatin1(SingleInstance::kSocketFile));
    // The second start is made only once the first answers, so it must meet a running instance.
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers(socket); }, 10000));

    Program second(folder.path());
    // A second start is expected to hand over to the first and end by itself, normally and with
    // exit code 0.
    ASSERT_TRUE(second.process().waitForFinished(10000));
    EXPECT_EQ(second.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process().exitCode(), 0);
    EXPECT_EQ(first.process().state(), QProcess::Running);
}

TEST(SingleInstanceTest, OfTwoStartsAtTheSameMomentOneRuns)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    Program a(folder.path());
    Program b(folder.path());
    ASSERT_TRUE(a.process().waitForStarted());
    ASSERT_TRUE(b.process().waitForStarted());
    // One of them ends (with 0); the other keeps running and answers.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return a.process().state() == QProcess::NotRunning || b.process().state() == QProcess::NotRunning;
    }, 15000));
    // Whichever process stopped is the ended one; the other is found by comparing addresses, so
    // the same process is never picked twice.
    QProcess& ended = a.process().state() == QProcess::NotRunning ? a.process() : b.process();
    QProcess& running = &ended == &a.process() ? b.process() : a.process();
    EXPECT_EQ(ended.exitCode(), 0);
    EXPECT_EQ(running.state(), QProcess::Running);
    const QString socket = QDir(folder.path()).filePath(QString::fromLatin1(SingleInstance::kSocketFile));
    EXPECT_TRUE(QTest::qWaitFor([&] { return answers(socket); }, 10000));
}

TEST(SingleInstanceTest, AKilledInstanceDoesNotBlockTheNextStart)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    {
        Program first(folder.path());
        ASSERT_TRUE(first.process().waitForStarted());
        const QString socket = QDir(folder.path()).filePath(QString::fromLatin1(SingleInstance::kSocketFile));
        ASSERT_TRUE(QTest::qWaitFor([&] { return answers(socket); }, 10000));
        // The process is killed while it holds both lock and socket.
        first.process().kill(); // SIGKILL: lock and socket stay behind
        ASSERT_TRUE(first.process().waitForFinished(5000));
    }
    // An in-process claim after the kill must succeed, and its own server must then answer at the
    // path.
    SingleInstance next(folder.path());
    EXPECT_TRUE(next.claim());
    EXPECT_TRUE(answers(next.socketPath()));
}
