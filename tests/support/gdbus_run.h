#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

namespace vantorix::testing {

struct GdbusResult {
    bool finished = false; // ended within the bound
    int exitCode = -1;
    QString output;        // standard output, then standard error
};

// Runs gdbus (another program, as a real client would be) on the session bus
// that the environment names. The caller's event loop keeps running while it
// waits, since the objects it calls may answer on this very thread.
inline GdbusResult RunGdbus(const QStringList& arguments, int boundMs = 10000)
{
    QProcess gdbus;
    gdbus.start(QStringLiteral("gdbus"), arguments);
    GdbusResult result;
    result.finished = gdbus.waitForStarted(boundMs)
                      && QTest::qWaitFor([&] { return gdbus.state() == QProcess::NotRunning; }, boundMs);
    if (!result.finished) {
        gdbus.kill();
        gdbus.waitForFinished(boundMs);
    }
    result.exitCode = gdbus.exitStatus() == QProcess::NormalExit ? gdbus.exitCode() : -1;
    result.output = QString::fromUtf8(gdbus.readAllStandardOutput() + gdbus.readAllStandardError());
    return result;
}

// "gdbus call" of `method` (interface.member) on the program's object `path`.
inline GdbusResult CallProgram(const QString& path, const QString& method, const QStringList& arguments = {})
{
    return RunGdbus(QStringList{QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                                QStringLiteral("org.vantorix.Vantorix"), QStringLiteral("--object-path"), path,
                                QStringLiteral("--method"), method}
                    + arguments);
}

} // namespace vantorix::testing
