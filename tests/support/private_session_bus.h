#pragma once

#include <sys/types.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace vantorix::testing {

// A D-Bus session bus of the test's own (a dbus-daemon it starts and ends),
// so that nothing reaches the user's bus and no program of the user's answers.
// With a service folder the bus starts a program for a call to a name that
// nobody owns, as the desktop's bus does with the installed service files;
// without one it starts nothing.
//
// A process keeps its first session bus connection to the end, so a test that
// talks over the bus from its own process uses forThisProcess(); a test that
// only starts programs may give each case a bus of its own.
class PrivateSessionBus {
public:
    explicit PrivateSessionBus(const std::filesystem::path& serviceFolder = {})
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantorix-bus-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            return;
        m_folder = pattern;
        const std::filesystem::path config = m_folder / "session.conf";
        std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                 " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                 "<busconfig>\n"
                                 "  <type>session</type>\n"
                                 "  <listen>unix:dir="
                              << m_folder.string()
                              << "</listen>\n"
                                 "  <auth>EXTERNAL</auth>\n"
                                 "  <servicedir>"
                              << (serviceFolder.empty() ? m_folder : serviceFolder).string()
                              << "</servicedir>\n"
                                 "  <policy context=\"default\">\n"
                                 "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                                 "    <allow eavesdrop=\"true\"/>\n"
                                 "    <allow own=\"*\"/>\n"
                                 "  </policy>\n"
                                 "</busconfig>\n";
        const std::string command = "dbus-daemon --config-file='" + config.string()
                                    + "' --fork --print-address=1 --print-pid=1 2>/dev/null";
        FILE* daemon = ::popen(command.c_str(), "r");
        if (!daemon)
            return;
        char line[512];
        if (std::fgets(line, sizeof line, daemon))
            m_address = std::string(line, std::strcspn(line, "\n"));
        if (std::fgets(line, sizeof line, daemon))
            m_daemonPid = static_cast<pid_t>(std::atol(line));
        ::pclose(daemon);
    }
    ~PrivateSessionBus()
    {
        if (m_daemonPid > 0)
            ::kill(m_daemonPid, SIGTERM);
        std::error_code ignored;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ignored);
    }
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // The bus this process and the programs it starts talk on, set as their
    // session bus before the first use; it ends with the process.
    static const PrivateSessionBus& forThisProcess()
    {
        static const PrivateSessionBus bus;
        if (bus.started())
            ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
        return bus;
    }

    bool started() const { return !m_address.empty() && m_daemonPid > 0; }
    const std::string& address() const { return m_address; }

private:
    std::filesystem::path m_folder;
    std::string m_address;
    pid_t m_daemonPid = 0;
};

} // namespace vantorix::testing
