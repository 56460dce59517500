/*
 * Checks how ParseAppOptions turns a command line into an action and an instance folder, then runs
 * the built program with --help and --version to see that each prints its text and exits with code
 * 0 without any display.
 */
#include <QProcess>

#include <gtest/gtest.h>

#include "app/app_options.h"
#include "test_locations.h"

using vantorix::app::AppAction;
using vantorix::app::ParseAppOptions;

TEST(AppOptionsTest, CommandLineChoosesWhatTheProgramDoes)
{
    struct Case {
        QStringList arguments;
        AppAction action;
        const char* instanceFolder;
    };
    // Each case lists the arguments that follow the program name, the action expected and the
    // instance folder expected. A later flag can win: --simulate before --version still prints the
    // version. --instance with no value leaves the folder empty.
    const Case cases[] = {
        {{}, AppAction::Run, ""},
        {{"--help"}, AppAction::PrintHelp, ""},
        {{"-h"}, AppAction::PrintHelp, ""},
        {{"--version"}, AppAction::PrintVersion, ""},
        {{"--simulate", "--version"}, AppAction::PrintVersion, ""},
        {{"--instance", "/run/x"}, AppAction::Run, "/run/x"},
        {{"--instance"}, AppAction::Run, ""},
    };
    for (const Case& c : cases) {
        // The program name goes first, as in argv, so the parser sees exactly c.arguments after
        // it.
        const auto options = ParseAppOptions(QStringList{QStringLiteral("vantorix")} + c.arguments);
        EXPECT_EQ(options.action, c.action) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(options.instanceFolder, QLatin1String(c.instanceFolder)) << c.arguments.join(' ').toStdString();
    }
}

// Both print and end, without asking for a display or starting the window.
TEST(AppOptionsTest, HelpAndVersionPrintAndEndWithoutADisplay)
{
    struct Case {
        const char* argument;
        const char* printed;
    };
    for (const Case& c : {Case{"--help", "Usage: vantorix"}, Case{"--version", "vantorix 1."}}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Without these variables a start that reached for a display or a Qt platform would fail,
        // so exit code 0 shows neither is needed.
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QLatin1String(name));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QString::fromUtf8(VANTORIX_PROGRAM), {QLatin1String(c.argument)});
        ASSERT_TRUE(program.waitForFinished(10000)) << c.argument;
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << c.argument;
        EXPECT_EQ(program.exitCode(), 0) << c.argument;
        // Only the start of standard output is compared.
        EXPECT_TRUE(program.readAllStandardOutput().startsWith(c.printed)) << c.argument;
    }
}
