// Starts of the real program on a session bus of the test's own: a second
// start wakes the first over the bus, a call through the service file starts
// exactly one program, and without a bus the program runs and says so once.
#include "app/dbus/program_bus_name.h"

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "../support/private_session_bus.h"
#include "test_locations.h"

namespace {

using vantorix::testing::PrivateSessionBus;

constexpr int kBoundMs = 15000;
const QString kService = QStringLiteral("org.vantorix.Vantorix");

// Where a program a test starts keeps its profiles and settings: folders of
// the test's own, as tests run side by side and must not share files.
std::vector<std::pair<QString, QString>> OwnFolders(const QDir& in)
{
    return {{QStringLiteral("XDG_DATA_HOME"), in.filePath(QStringLiteral("data"))},
            {QStringLiteral("XDG_CONFIG_HOME"), in.filePath(QStringLiteral("config"))}};
}

// The program's environment in these tests: the offscreen desktop, simulated
// devices, debug lines into a file, its own folders beside that file, and the
// given bus.
QProcessEnvironment ProgramEnvironment(const QString& busAddress, const QString& debugFile)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const auto& [variable, folder] : OwnFolders(QFileInfo(debugFile).dir()))
        environment.insert(variable, folder);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    environment.insert(QStringLiteral("VANTORIX_DEBUG_FILE"), debugFile);
    environment.remove(QStringLiteral("VANTORIX_DEBUG"));
    return environment;
}

// A start on the simulated keyboard, with its lock and socket in `instance`.
QStringList ProgramArguments(const QString& instance)
{
    return {QStringLiteral("--simulate=kb-b"), QStringLiteral("--instance"), instance};
}

// One start of the program; ended when the test ends.
class Program {
public:
    Program(const QProcessEnvironment& environment, const QStringList& arguments)
    {
        m_process.setProcessEnvironment(environment);
        m_process.start(QString::fromUtf8(VANTORIX_PROGRAM), arguments);
    }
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

// A client of the bus: gdbus with the bus as its session bus.
QString Gdbus(const QString& busAddress, const QStringList& arguments, int* exitCode = nullptr)
{
    QProcess gdbus;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    gdbus.setProcessEnvironment(environment);
    gdbus.start(QStringLiteral("gdbus"), arguments);
    if (!gdbus.waitForFinished(kBoundMs))
        gdbus.kill();
    gdbus.waitForFinished(kBoundMs);
    if (exitCode)
        *exitCode = gdbus.exitStatus() == QProcess::NormalExit ? gdbus.exitCode() : -1;
    return QString::fromUtf8(gdbus.readAllStandardOutput() + gdbus.readAllStandardError());
}

QString CallBus(const QString& busAddress, const QString& method, const QStringList& arguments = {})
{
    return Gdbus(busAddress, QStringList{QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                                         QStringLiteral("org.freedesktop.DBus"), QStringLiteral("--object-path"),
                                         QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("--method"),
                                         QStringLiteral("org.freedesktop.DBus.") + method}
                                 + arguments);
}

bool NameOwned(const QString& busAddress)
{
    return CallBus(busAddress, QStringLiteral("NameHasOwner"), {kService}).contains(QLatin1String("true"));
}

// The processes of the program that are connected to the bus.
QList<uint> ProgramsOnBus(const QString& busAddress)
{
    const std::filesystem::path program = std::filesystem::canonical(VANTORIX_PROGRAM);
    QList<uint> programs;
    static const QRegularExpression uniqueName(QStringLiteral("':[0-9.]+'"));
    const QString names = CallBus(busAddress, QStringLiteral("ListNames"));
    for (const QRegularExpressionMatch& match : uniqueName.globalMatch(names)) {
        const QString name = match.captured().mid(1).chopped(1);
        const QString reply = CallBus(busAddress, QStringLiteral("GetConnectionUnixProcessID"), {name});
        static const QRegularExpression pidReply(QStringLiteral("\\(uint32 (\\d+),\\)"));
        const QRegularExpressionMatch pid = pidReply.match(reply);
        if (!pid.hasMatch())
            continue;
        std::error_code unreadable;
        const auto exe = std::filesystem::read_symlink("/proc/" + pid.captured(1).toStdString() + "/exe", unreadable);
        if (!unreadable && exe == program)
            programs << pid.captured(1).toUInt();
    }
    return programs;
}

// Programs the bus started end with the test, each by its own id, before
// the bus goes.
struct EndStartedPrograms {
    QString busAddress;
    ~EndStartedPrograms()
    {
        for (uint pid : ProgramsOnBus(busAddress)) {
            ::kill(static_cast<pid_t>(pid), SIGTERM);
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return !QFile::exists(QStringLiteral("/proc/%1").arg(pid)); }, kBoundMs));
        }
    }
};

QString ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(ProgramBusNameTest, ASecondStartWakesTheFirstOverTheBusAndEndsWithZero)
{
    const PrivateSessionBus bus;
    if (!bus.started())
        GTEST_SKIP() << "no dbus-daemon to start a session bus with";
    const QString address = QString::fromStdString(bus.address());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString firstLines = folder.filePath(QStringLiteral("first.log"));
    const QString secondLines = folder.filePath(QStringLiteral("second.log"));
    // Each keeps its lock and socket in a folder of its own: only the bus joins them.
    QDir(folder.path()).mkdir(QStringLiteral("a"));
    QDir(folder.path()).mkdir(QStringLiteral("b"));

    Program first(ProgramEnvironment(address, firstLines),
                  ProgramArguments(folder.filePath(QStringLiteral("a"))));
    ASSERT_TRUE(first.process().waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return NameOwned(address); }, kBoundMs));

    Program second(ProgramEnvironment(address, secondLines),
                   ProgramArguments(folder.filePath(QStringLiteral("b"))));
    ASSERT_TRUE(second.process().waitForFinished(kBoundMs));
    EXPECT_EQ(second.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process().exitCode(), 0);
    EXPECT_TRUE(ReadAll(secondLines).contains(QLatin1String("asked it over the session bus")))
        << ReadAll(secondLines).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return ReadAll(firstLines).contains(QLatin1String("activation asked over the session bus"));
    }, kBoundMs)) << ReadAll(firstLines).toStdString();
    EXPECT_EQ(first.process().state(), QProcess::Running);
}

TEST(ProgramBusNameTest, CallsThroughTheServiceFileStartExactlyOneProgram)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString instance = folder.filePath(QStringLiteral("instance"));
    QDir(folder.path()).mkdir(QStringLiteral("instance"));
    const QString lines = folder.filePath(QStringLiteral("activated.log"));
    // As the installed service file, with the test's desktop and folders.
    std::ofstream service(folder.filePath(QStringLiteral("org.vantorix.Vantorix.service")).toStdString());
    service << "[D-BUS Service]\nName=org.vantorix.Vantorix\nExec=/usr/bin/env QT_QPA_PLATFORM=offscreen";
    for (const auto& [variable, path] : OwnFolders(QDir(folder.path())))
        service << " " << variable.toStdString() << "=" << path.toStdString();
    service << " VANTORIX_DEBUG_FILE=" << lines.toStdString() << " " << VANTORIX_PROGRAM << " --simulate=kb-b --instance "
            << instance.toStdString() << "\n";
    service.close();
    const PrivateSessionBus bus(folder.path().toStdString());
    if (!bus.started())
        GTEST_SKIP() << "no dbus-daemon to start a session bus with";
    const QString address = QString::fromStdString(bus.address());
    const EndStartedPrograms ending{address};

    // Two programs call at once while nothing runs: the bus starts one program
    // and both calls reach it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    std::vector<std::unique_ptr<QProcess>> callers;
    for (int i = 0; i < 2; ++i) {
        auto& caller = callers.emplace_back(std::make_unique<QProcess>());
        caller->setProcessEnvironment(environment);
        caller->start(QStringLiteral("gdbus"),
                      {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"), kService,
                       QStringLiteral("--object-path"), QStringLiteral("/org/vantorix/Vantorix"),
                       QStringLiteral("--method"), QStringLiteral("org.vantorix.Vantorix.DeviceList")});
    }
    for (auto& caller : callers) {
        ASSERT_TRUE(caller->waitForFinished(kBoundMs));
        EXPECT_EQ(caller->exitCode(), 0) << caller->readAllStandardError().toStdString();
        EXPECT_TRUE(caller->readAllStandardOutput().startsWith("([2, 3, 0, 2,"));
    }
    // A start from the desktop meanwhile wakes that one and ends.
    Program plain(ProgramEnvironment(address, folder.filePath(QStringLiteral("plain.log"))),
                  ProgramArguments(instance));
    ASSERT_TRUE(plain.process().waitForFinished(kBoundMs));
    EXPECT_EQ(plain.process().exitCode(), 0);

    EXPECT_EQ(ProgramsOnBus(address).size(), 1);
}

TEST(ProgramBusNameTest, AStartWhileAnEndingProgramStillHoldsTheNameTakesItWhenLetGo)
{
    const PrivateSessionBus bus;
    if (!bus.started())
        GTEST_SKIP() << "no dbus-daemon to start a session bus with";
    const QString address = QString::fromStdString(bus.address());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString lines = folder.filePath(QStringLiteral("debug.log"));
    // An ending program: it holds the name and no longer answers.
    const QString endingName = QStringLiteral("ending-program");
    ASSERT_TRUE(QDBusConnection::connectToBus(address, endingName).registerService(kService));

    Program program(ProgramEnvironment(address, lines),
                    ProgramArguments(folder.path()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ReadAll(lines).contains(QLatin1String("still held by another process")); },
                                kBoundMs))
        << ReadAll(lines).toStdString();
    EXPECT_EQ(program.process().state(), QProcess::Running);

    QDBusConnection::disconnectFromBus(endingName);
    const QString owner = QStringLiteral("(uint32 %1,)").arg(program.process().processId());
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return CallBus(address, QStringLiteral("GetConnectionUnixProcessID"), {kService}).trimmed() == owner;
    }, kBoundMs)) << "the program did not take its name when it was let go";
}

TEST(ProgramBusNameTest, WithoutASessionBusTheProgramRunsAndSaysSoOnce)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString lines = folder.filePath(QStringLiteral("debug.log"));
    Program program(ProgramEnvironment(QStringLiteral("unix:path=/nonexistent/vantorix-bus"), lines),
                    ProgramArguments(folder.path()));
    ASSERT_TRUE(program.process().waitForStarted());
    // The local-socket guard takes over: the program listens there.
    const QString socket = QDir(folder.path()).filePath(QStringLiteral("vantorix.socket"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(socket); }, kBoundMs)) << ReadAll(lines).toStdString();
    // A second start still finds it, without a bus.
    Program second(ProgramEnvironment(QStringLiteral("unix:path=/nonexistent/vantorix-bus"),
                                      folder.filePath(QStringLiteral("second.log"))),
                   ProgramArguments(folder.path()));
    ASSERT_TRUE(second.process().waitForFinished(kBoundMs));
    EXPECT_EQ(second.process().exitCode(), 0) << ReadAll(folder.filePath(QStringLiteral("second.log"))).toStdString();
    EXPECT_EQ(program.process().state(), QProcess::Running) << ReadAll(lines).toStdString();
    program.process().terminate();
    ASSERT_TRUE(program.process().waitForFinished(kBoundMs));

    // Each part that would have used the bus says so once at most; the one
    // that answers other programs always does.
    const QStringList said = ReadAll(lines).split(QLatin1Char('\n')).filter(QLatin1String("no session bus"));
    EXPECT_EQ(said.filter(QLatin1String("other programs cannot reach")).size(), 1) << ReadAll(lines).toStdString();
    EXPECT_EQ(QSet<QString>(said.begin(), said.end()).size(), said.size()) << ReadAll(lines).toStdString();
}

} // namespace
