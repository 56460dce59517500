// The lighting-client server the user asked for and could not have: the
// user is told why, in the window and on the program's standard error, in
// the window's language.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <string>
#include <thread>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTimer>

#include "../support/private_session_bus.h"
#include "../support/running_program.h"
#include "app/app_options.h"
#include "app/sdk_server_binding.h"
#include "main_wnd_fixture.h"
#include "platform/unique_fd.h"
#include "ui/kit/msg_wnd.h"

namespace vantorix {
namespace {

using namespace std::chrono_literals;

// A port of 127.0.0.1 that another program listens on.
class TakenPort {
public:
    // The zeroed address leaves the port at 0, so bind takes any free loopback port and
    // getsockname reads which one it was. If any call fails, the port stays 0, which each test
    // checks.
    TakenPort()
    {
        // SOCK_CLOEXEC keeps the descriptor from being inherited by programs this test starts.
        m_fd.reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
            && ::listen(m_fd.get(), 1) == 0
            && ::getsockname(m_fd.get(), reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    std::uint16_t port() const { return m_port; }

private:
    UniqueFd m_fd;
    std::uint16_t m_port = 0;
};

class SdkServerStartTest : public testing::MainWndFixture {
protected:
    // The problem start() reports for the command line `argument`.
    QString problemWith(const QString& argument)
    {
        // The first element stands where argv[0] would, so the argument is parsed as the only
        // option.
        const app::AppOptions options = app::ParseAppOptions({QStringLiteral("vantorix"), argument});
        QString problem;
        // A parsed port of 0 is passed as an empty optional, and the bad-port field goes through
        // as parsed.
        const auto binding = app::SdkServerBinding::start(
            *window,
            {.requested = options.sdkServer,
             .port = options.sdkServerPort ? std::optional<std::uint16_t>(options.sdkServerPort) : std::nullopt,
             .badPort = options.sdkServerBadPort},
            &problem);
        // Every case here is one that must fail, so start must return no binding.
        EXPECT_EQ(binding, nullptr) << argument.toStdString();
        return problem;
    }
};

TEST_F(SdkServerStartTest, APortInUseOrNoPortAtAllIsToldInTheWindowsLanguage)
{
    const TakenPort taken;
    ASSERT_NE(taken.port(), 0);
    const QString inUse = QStringLiteral("--sdk-server=%1").arg(taken.port());
    struct Case {
        const char* languageFile;
        QString argument;
        QString says;
    };
    // The in-use port is checked in both languages. 67a and an empty value must each be refused as
    // not a port number, and so must 0, which is checked with the Chinese texts.
    const Case cases[] = {
        {"lan_en.xml", inUse, QStringLiteral("could not listen on port %1 (bind: ").arg(taken.port())},
        {"lan_en.xml", QStringLiteral("--sdk-server=67a"), QStringLiteral("\"67a\" is not a port number")},
        {"lan_en.xml", QStringLiteral("--sdk-server="), QStringLiteral("\"\" is not a port number")},
        {"lan_cn.xml", inUse, QStringLiteral("无法在端口 %1 上监听").arg(taken.port())},
        {"lan_cn.xml", QStringLiteral("--sdk-server=0"), QStringLiteral("“0”不是有效的端口号")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument.toStdString() + " " + c.languageFile);
        // The language is loaded before start, so the problem comes back in that language.
        skin->texts().load(QString::fromLatin1(c.languageFile));
        const QString problem = problemWith(c.argument);
        EXPECT_TRUE(problem.contains(c.says)) << problem.toStdString();
    }
}

TEST_F(SdkServerStartTest, TheProblemIsShownInTheProgramsMessageBox)
{
    std::optional<QString> shown;
    // A timer polling every 5 ms finds the modal box, keeps its text and confirms it, so the test
    // never waits on a user.
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&shown] {
        auto* box = qobject_cast<ui::CMsgWnd*>(QApplication::activeModalWidget());
        // A poll that finds no visible modal box returns and tries again on the next tick.
        if (!box || !box->isVisible())
            return;
        shown = box->messageLabel()->text();
        box->confirmButton()->click();
    });
    answer.start();
    app::SdkServerBinding::tellProblem(*window, QStringLiteral("the port is taken"));
    EXPECT_TRUE(waitFor([&] { return shown.has_value(); }));
    EXPECT_EQ(shown.value_or(QString()), QStringLiteral("the port is taken"));
}

// The program as a user starts it from a terminal: it says why on standard
// error, and runs on without the server.
TEST(SdkServerProgramTest, TheProgramSaysWhyTheServerIsOffOnItsStandardError)
{
    // This test has no fixture and runs the real program, so it starts a bus of its own.
    testing::PrivateSessionBus bus;
    if (!bus.started())
        GTEST_SKIP() << "no dbus-daemon to start a session bus with";
    const TakenPort taken;
    ASSERT_NE(taken.port(), 0);
    struct Case {
        std::string argument;
        std::string says;
    };
    const Case cases[] = {
        {"--sdk-server=" + std::to_string(taken.port()),
         "vantorix: The lighting-client server could not listen on port " + std::to_string(taken.port())},
        {"--sdk-server=port", "vantorix: The lighting-client server is off: \"port\" is not a port number"},
    };
    // The process id in the folder's name keeps concurrent runs apart. The folder is emptied
    // before each case and removed at the end.
    const std::filesystem::path folder = std::filesystem::temp_directory_path()
                                         / ("vantorix-sdk-start-" + std::to_string(::getpid()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        std::filesystem::remove_all(folder);
        testing::RunningProgram program(bus.address(), folder, {"--simulate=none", c.argument});
        ASSERT_TRUE(program.started());
        // Standard error is polled every 50 ms until the expected text shows or the program's time
        // bound runs out.
        const auto end = std::chrono::steady_clock::now() + testing::RunningProgram::kBound;
        while (program.errors().find(c.says) == std::string::npos && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(50ms);
        // The text is checked once more after the loop, so a timeout fails with the errors
        // printed.
        EXPECT_NE(program.errors().find(c.says), std::string::npos) << program.errors();
    }
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace vantorix
