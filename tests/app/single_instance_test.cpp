#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "app/single_instance.h"

using vantorix::app::SingleInstance;

TEST(SingleInstanceTest, ASecondClaimActivatesTheFirst)
{
    const QString name = QStringLiteral("vantorix-test-%1").arg(QCoreApplication::applicationPid());
    SingleInstance first(name);
    ASSERT_TRUE(first.claim());
    QSignalSpy activated(&first, &SingleInstance::activationRequested);

    SingleInstance second(name);
    EXPECT_FALSE(second.claim());
    EXPECT_TRUE(activated.wait(5000) || activated.count() > 0);
}

TEST(SingleInstanceTest, ASecondStartOfTheProgramEndsWithZero)
{
    const QString name = QStringLiteral("vantorix-test-program-%1").arg(QCoreApplication::applicationPid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("VANTORIX_SIMULATE"), QStringLiteral("none"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QStringLiteral(VANTORIX_BUILD_DIR "/tests/app-data"));
    const QStringList arguments{QStringLiteral("--instance"), name};

    QProcess first;
    first.setProcessEnvironment(environment);
    first.start(QStringLiteral(VANTORIX_PROGRAM), arguments);
    ASSERT_TRUE(first.waitForStarted());
    // The first is ready once its socket answers.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QLocalSocket probe;
        probe.connectToServer(name);
        return probe.waitForConnected(100);
    }, 10000));

    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(QStringLiteral(VANTORIX_PROGRAM), arguments);
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    first.terminate();
    if (!first.waitForFinished(5000))
        first.kill();
}
