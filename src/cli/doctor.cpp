/*
 * Builds the doctor's findings as plain text lines. It scans the HID interfaces and turns each
 * interface's open result into a line, then adds a line for every other process that has the same
 * device node open. It then reports whether the udev rule sits in any of udev's rule folders, and
 * whether a session bus and a notification area are available. Every file lookup goes below
 * DoctorSystem::root, and the bus and tray checks go through its two callbacks, so a test can
 * point all of them at a fixture.
 */
#include "cli/doctor.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "cli/interface_scan.h"
#include "platform/regular_file.h"

namespace vantorix::cli {
namespace {

constexpr const char* kRuleName = "70-vantorix.rules";
// A process name is at most 16 bytes.
constexpr std::size_t kMaxCommandName = 64;
// Where the package puts the rule.
constexpr const char* kPackagedRuleFolder = "/usr/lib/udev/rules.d";
// Where udev reads rules, in its own order.
constexpr const char* kRuleFolders[] = {"etc/udev/rules.d", "run/udev/rules.d", "usr/local/lib/udev/rules.d",
                                        "usr/lib/udev/rules.d", "lib/udev/rules.d"};
// A desktop's notification area registers this name on the session bus.
constexpr const char* kNotificationWatcher = "org.kde.StatusNotifierWatcher";

std::string missingRuleText()
{
    return std::string("the udev rule ") + kRuleName + " is not installed: install the vantorix package, which puts it in " +
           kPackagedRuleFolder + ", then run `sudo udevadm control --reload-rules && sudo udevadm trigger "
           "--subsystem-match=hidraw`";
}

// Drops everything from the first '#' on, so "/dev/hidraw3#2" gives the node "/dev/hidraw3". A
// path without '#' comes back whole, because find returns npos and substr then takes the full
// length.
std::string nodeOf(const std::string& path)
{
    return path.substr(0, path.find('#'));
}

// Returns the first folder, in kRuleFolders order, that holds the rule. The folders are relative
// so that root / folder stays below root, since an absolute one would replace root in the join.
// The error_code overload turns an unreadable folder into a plain false instead of an exception.
std::optional<std::filesystem::path> installedRule(const std::filesystem::path& root)
{
    std::error_code error;
    for (const char* folder : kRuleFolders)
        if (std::filesystem::exists(root / folder / kRuleName, error))
            return root / folder / kRuleName;
    return std::nullopt;
}

// "owner alice, group input, mode 0660"
std::string ownership(const std::string& node)
{
    struct stat facts {};
    // On a failed stat the result is empty, and accessFinding then leaves out the parenthesis.
    if (::stat(node.c_str(), &facts) != 0)
        return {};
    // A uid or gid without an account entry falls back to its number.
    const passwd* user = ::getpwuid(facts.st_uid);
    const group* grp = ::getgrgid(facts.st_gid);
    char mode[8];
    // Keeps only the permission and special bits, so a character device with st_mode 020660 prints
    // as 0660.
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(facts.st_mode & 07777));
    return "owner " + (user ? std::string(user->pw_name) : std::to_string(facts.st_uid)) + ", group "
           + (grp ? std::string(grp->gr_name) : std::to_string(facts.st_gid)) + ", mode " + mode;
}

// Other processes that have `node` open, as "name (pid N)".
std::vector<std::string> holdersOf(const std::string& node, const std::filesystem::path& root)
{
    std::vector<std::string> holders;
    std::error_code error;
    const std::string self = std::to_string(::getpid());
    // Each numeric entry of root/proc is a process, and other entries and the doctor's own pid are
    // skipped. A folder that cannot be listed, such as another user's fd folder, yields no entries
    // because the error_code overload ends the loop at once.
    for (const auto& process : std::filesystem::directory_iterator(root / "proc", error)) {
        const std::string pid = process.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos || pid == self)
            continue;
        std::error_code fdError;
        for (const auto& fd : std::filesystem::directory_iterator(process.path() / "fd", fdError)) {
            std::error_code linkError;
            // An fd counts only when its link target equals the node exactly.
            if (std::filesystem::read_symlink(fd.path(), linkError) != node)
                continue;
            // comm ends with a newline, which is cut off; an empty or unreadable name becomes "a
            // program".
            std::string name = readRegularFile(process.path() / "comm", kMaxCommandName, Beyond::CutOff).bytes;
            name = name.substr(0, name.find('\n'));
            holders.push_back((name.empty() ? "a program" : name) + " (pid " + pid + ")");
            // One match is enough, so a process is listed once however many descriptors it holds
            // on the node.
            break;
        }
    }
    return holders;
}

std::string accessFinding(const ScannedInterface& found, const DoctorSystem& system)
{
    const std::string node = nodeOf(found.path);
    switch (found.access) {
    case HidOpenError::None:
        return found.path + ": ready";
    case HidOpenError::NotFound:
        return found.path + ": the device node " + node + " is missing (the device went, or udev has not made it yet)";
    case HidOpenError::Busy:
        return found.path + ": another program holds the interface";
    // The advice depends on the rule: if it is installed, only the device's permissions need
    // reapplying; if not, the install instructions follow.
    case HidOpenError::PermissionDenied: {
        const std::string owner = ownership(node);
        std::string line = found.path + ": permission denied" + (owner.empty() ? "" : " (" + owner + ")") + "; ";
        if (const auto rule = installedRule(system.root))
            return line + "the udev rule " + rule->string()
                   + " is installed: replug the device, or run `sudo udevadm trigger --subsystem-match=hidraw`, "
                     "and use a session logged in at the seat";
        return line + missingRuleText();
    }
    default:
        return found.path + ": cannot be opened";
    }
}

} // namespace

std::vector<std::string> Diagnose(HidBackend& backend, const DoctorSystem& system)
{
    std::vector<std::string> findings;
    const std::optional<InterfaceScan> scan = ScanInterfaces(backend);
    // Without a scan the per-interface lines become this one line, but the rule, bus and tray
    // checks below still run.
    if (!scan) {
        findings.push_back("the HID interfaces cannot be listed (is /sys mounted?)");
    } else {
        if (scan->interfaces.empty())
            findings.push_back(kNoDeviceText);
        // Enumeration failures come before the per-interface lines.
        for (const std::string& failure : scan->failures)
            findings.push_back(failure);
        for (const ScannedInterface& found : scan->interfaces) {
            findings.push_back(accessFinding(found, system));
            // Holders are looked up by node, not by the full interface path, because /proc fd
            // links point at the node.
            for (const std::string& holder : holdersOf(nodeOf(found.path), system.root))
                findings.push_back(found.path + ": also open in " + holder
                                   + "; two programs talking to one device can confuse it");
        }
    }
    // Said whether or not a device is attached: the next one needs it too.
    if (const auto rule = installedRule(system.root))
        findings.push_back("the udev rule " + rule->string() + " is installed");
    else
        findings.push_back(missingRuleText());
    // An unset callback counts as no session bus, the same as one that returns nullopt.
    const std::optional<bool> bus = system.busNameOwned ? system.busNameOwned(kNotificationWatcher) : std::nullopt;
    if (!bus)
        findings.push_back("no session bus: game events and messages from other programs cannot reach the program");
    // The tray icon shows in a StatusNotifier area or, on X11, an XEmbed one.
    const bool area = bus.value_or(false) || (system.xembedTray && system.xembedTray());
    // Only when neither a StatusNotifier watcher owns its name nor an XEmbed tray runs; with no
    // bus, value_or(false) leaves the XEmbed check as the only way to find an area.
    if (!area)
        findings.push_back("no notification area: the program opens its window instead of starting in the tray");
    return findings;
}

} // namespace vantorix::cli
