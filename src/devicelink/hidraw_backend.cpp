/*
 * Finds HID interfaces exposed as hidraw nodes, describes them from sysfs, and opens them for
 * reading and writing with time-outs and abort. enumerate lists node numbers from the hidraw class
 * directory, and describe reads each node's ids, interface number, version and report descriptor.
 * pathFor turns each top-level collection into a path carrying tags. open reverses that, checking
 * the tags against a fresh describe before opening the node. A connection wraps an HidrawIo, which
 * polls the node together with an eventfd so that abort ends any pending or later wait, and which
 * passes on only the input reports whose ids belong to the chosen collection.
 */
#include "hidraw_backend.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "hid_path.h"
#include "platform/regular_file.h"
#include "udev_change_monitor.h"

namespace vantorix {

namespace fs = std::filesystem;

namespace {

// The kernel's largest report (HID_MAX_BUFFER_SIZE) plus a leading id byte.
constexpr std::size_t kMaxReportBytes = 16384 + 1;
// The kernel's largest report descriptor; one byte more shows that a file is
// longer and lets the parser refuse it.
constexpr std::size_t kMaxDescriptorRead = 4096 + 1;
// Node names in both the sysfs class directory and the device root are this prefix followed by the
// decimal node number.
constexpr std::string_view kNodePrefix = "hidraw";

// Errors that mean the device went away rather than that one call failed; read and write report
// them as Gone.
bool isGoneError(int error)
{
    return error == ENODEV || error == EIO || error == ESHUTDOWN || error == EPIPE || error == ECONNRESET;
}

// Any errno not listed becomes Failed.
HidOpenError openErrorFor(int error)
{
    switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return HidOpenError::NotFound;
    case EACCES:
    case EPERM:
        return HidOpenError::PermissionDenied;
    case EBUSY:
        return HidOpenError::Busy;
    default:
        return HidOpenError::Failed;
    }
}

// Accepts digits only and requires the whole text to be consumed; the six-character cap bounds the
// value at 999999. For example, "12" gives 12, while "1a" or an empty suffix gives nullopt.
std::optional<unsigned> parseDecimal(std::string_view text)
{
    unsigned value = 0;
    if (text.empty() || text.size() > 6)
        return std::nullopt;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<std::uint32_t> parseHex(std::string_view text)
{
    // Sysfs attribute files end in a newline, so trailing newlines and spaces are stripped before
    // from_chars must consume the rest: "320f\n" gives 0x320f.
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.remove_suffix(1);
    std::uint32_t value = 0;
    if (text.empty())
        return std::nullopt;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (ec != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// At most `limit` bytes of a file; nullopt when it cannot be read.
std::optional<std::string> readFile(const fs::path& path, std::size_t limit = 4096)
{
    FileBytes content = readRegularFile(path, limit, Beyond::CutOff);
    // Every state other than Read gives nullopt, so callers cannot tell a missing file from an
    // unreadable one.
    if (content.state != FileRead::Read)
        return std::nullopt;
    return std::move(content.bytes);
}

std::optional<std::uint32_t> readHexAttribute(const fs::path& path)
{
    // An attribute holds one short hex number, so at most 64 bytes are read.
    const auto content = readFile(path, 64);
    return content ? parseHex(*content) : std::nullopt;
}

// "HID_ID=0003:0000320F:00005055" in the HID device's uevent: bus, vendor, product.
bool readHidId(const fs::path& uevent, HidAttributes& attributes)
{
    const auto content = readFile(uevent);
    if (!content)
        return false;
    constexpr std::string_view kKey = "HID_ID=";
    std::string_view text = *content;
    while (!text.empty()) {
        // The last line may lack a newline, so end is capped at the text size and the prefix
        // removal never runs past the end.
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.substr(0, kKey.size()) != kKey)
            continue;
        line.remove_prefix(kKey.size());
        // The bus field before the first colon is not used. The vendor lies between the colons and
        // the product after the second one: "0003:0000320F:00005055" gives 0x320F and 0x5055.
        const std::size_t first = line.find(':');
        const std::size_t second = line.find(':', first + 1);
        // A malformed HID_ID line ends the search with false instead of looking for a later one.
        if (first == std::string_view::npos || second == std::string_view::npos)
            return false;
        const auto vendor = parseHex(line.substr(first + 1, second - first - 1));
        const auto product = parseHex(line.substr(second + 1));
        if (!vendor || !product)
            return false;
        attributes.vendorId = static_cast<std::uint16_t>(*vendor);
        attributes.productId = static_cast<std::uint16_t>(*product);
        return true;
    }
    return false;
}

std::optional<std::chrono::steady_clock::time_point> deadlineAfter(int timeoutMs)
{
    // A negative time-out means waiting without limit, which is represented by having no deadline.
    if (timeoutMs < 0)
        return std::nullopt;
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
}

// Milliseconds left until the deadline, rounded up so that poll() does not
// wake just before it; -1 without a deadline.
int remainingMs(std::optional<std::chrono::steady_clock::time_point> deadline)
{
    if (!deadline)
        return -1;
    const auto left = *deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero())
        return 0;
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    // Capped at 0x7FFFFFFF so that the conversion to int for poll cannot overflow.
    return static_cast<int>(std::min<long long>(ms, 0x7FFFFFFF));
}

// The connection open hands out. Attributes and descriptor are the describe snapshot taken at open
// time. I/O goes to the HidrawIo, which is null when the node was opened without access.
class HidrawConnection : public HidConnection {
public:
    HidrawConnection(HidrawNodeInfo node, int collection, HidAccess access, std::unique_ptr<HidrawIo> io)
        : m_node(std::move(node)), m_collection(collection), m_access(access), m_io(std::move(io))
    {
    }

    HidAttributes attributes() const override { return m_node.attributes; }
    std::vector<std::uint8_t> reportDescriptor() const override { return m_node.descriptor; }
    int topLevelCollection() const override { return m_collection; }

    HidIoResult read(std::span<std::uint8_t> buffer, int timeoutMs) override
    {
        // A missing HidrawIo or a direction outside the access mode fails, but after abort the
        // same call reports Aborted.
        if (!m_io || !hasAccess(m_access, HidAccess::Read))
            return {m_aborted ? HidIoStatus::Aborted : HidIoStatus::Failed, 0};
        return m_io->read(buffer, timeoutMs);
    }

    HidIoResult write(std::span<const std::uint8_t> report, int timeoutMs) override
    {
        if (!m_io || !hasAccess(m_access, HidAccess::Write))
            return {m_aborted ? HidIoStatus::Aborted : HidIoStatus::Failed, 0};
        return m_io->write(report, timeoutMs);
    }

    void abort() override
    {
        // The flag is set here as well, so a connection without I/O also reports Aborted from then
        // on.
        m_aborted = true;
        if (m_io)
            m_io->abort();
    }

private:
    HidrawNodeInfo m_node;
    int m_collection;
    HidAccess m_access;
    std::unique_ptr<HidrawIo> m_io;
    // Written by abort and read by read and write; being atomic, it may be touched from different
    // threads.
    std::atomic<bool> m_aborted{false};
};

} // namespace

// If the eventfd cannot be created, m_abortFd is invalid and every read and write fails at once.
// The scratch buffer holds the largest report plus one id byte.
HidrawIo::HidrawIo(UniqueFd fd, std::vector<std::uint8_t> acceptedIds, bool numbered)
    : m_fd(std::move(fd)),
      m_abortFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      m_acceptedIds(std::move(acceptedIds)),
      m_numbered(numbered),
      m_scratch(kMaxReportBytes)
{
}

// An empty list accepts every id; open passes an empty list only for interfaces without report
// ids.
bool HidrawIo::accepts(std::uint8_t reportId) const
{
    return m_acceptedIds.empty() ||
           std::find(m_acceptedIds.begin(), m_acceptedIds.end(), reportId) != m_acceptedIds.end();
}

HidrawIo::Wait HidrawIo::waitFor(short events, std::optional<std::chrono::steady_clock::time_point> deadline)
{
    // Each round recomputes the time left from the deadline, so an EINTR retry or a round with no
    // matching event does not extend the wait.
    for (;;) {
        if (m_aborted)
            return Wait::Aborted;
        pollfd fds[2] = {{m_fd.get(), events, 0}, {m_abortFd.get(), POLLIN, 0}};
        const int count = ::poll(fds, 2, remainingMs(deadline));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return Wait::Failed;
        }
        // Abort is checked before the time-out and the node's events, so an abort that arrives
        // together with data still wins.
        if (m_aborted || fds[1].revents != 0)
            return Wait::Aborted;
        if (count == 0)
            return Wait::TimedOut;
        // Reports still queued are handed out before the loss is reported.
        if (fds[0].revents & events)
            return Wait::Ready;
        if (fds[0].revents & POLLNVAL)
            return Wait::Failed;
        // A hang-up or error without the wanted event means the device is gone; any other revents
        // value loops back to poll.
        if (fds[0].revents & (POLLHUP | POLLERR))
            return Wait::Gone;
    }
}

HidIoStatus HidrawIo::statusOf(Wait wait)
{
    switch (wait) {
    case Wait::TimedOut: return HidIoStatus::TimedOut;
    case Wait::Aborted: return HidIoStatus::Aborted;
    case Wait::Gone: return HidIoStatus::Gone;
    case Wait::Ready: return HidIoStatus::Ok;
    case Wait::Failed: break;
    }
    // Failed, and any value outside the enumeration, map to Failed.
    return HidIoStatus::Failed;
}

HidIoResult HidrawIo::read(std::span<std::uint8_t> buffer, int timeoutMs)
{
    if (!m_fd.valid() || !m_abortFd.valid())
        return {HidIoStatus::Failed, 0};
    const auto deadline = deadlineAfter(timeoutMs);
    // Without ids on the wire the report goes in after a 0 id byte.
    const std::size_t idBytes = m_numbered ? 0 : 1;
    for (;;) {
        if (const Wait wait = waitFor(POLLIN, deadline); wait != Wait::Ready)
            return {statusOf(wait), 0};
        // The report lands idBytes into scratch, which leaves scratch[0] free for the 0 id written
        // for unnumbered interfaces.
        const ssize_t got = ::read(m_fd.get(), m_scratch.data() + idBytes, m_scratch.size() - idBytes);
        if (got < 0) {
            // With the nonblocking node, EAGAIN and EINTR go back to polling under the same
            // deadline.
            if (errno == EAGAIN || errno == EINTR)
                continue;
            return {isGoneError(errno) ? HidIoStatus::Gone : HidIoStatus::Failed, 0};
        }
        if (got == 0)
            return {HidIoStatus::Gone, 0}; // end of file: the other side is closed
        if (!m_numbered)
            m_scratch[0] = 0;
        if (!accepts(m_scratch[0]))
            continue; // another collection's report; wait on within the time-out
        // Bytes past the caller's buffer are dropped. For example, an unnumbered 8-byte report
        // returns 9 bytes with id 0 first.
        const std::size_t length = std::min(static_cast<std::size_t>(got) + idBytes, buffer.size());
        std::copy_n(m_scratch.begin(), length, buffer.begin());
        return {HidIoStatus::Ok, length};
    }
}

HidIoResult HidrawIo::write(std::span<const std::uint8_t> report, int timeoutMs)
{
    // An empty report fails without touching the node.
    if (!m_fd.valid() || !m_abortFd.valid() || report.empty())
        return {HidIoStatus::Failed, 0};
    const auto deadline = deadlineAfter(timeoutMs);
    for (;;) {
        if (const Wait wait = waitFor(POLLOUT, deadline); wait != Wait::Ready)
            return {statusOf(wait), 0};
        const ssize_t written = ::write(m_fd.get(), report.data(), report.size());
        if (written < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            return {isGoneError(errno) ? HidIoStatus::Gone : HidIoStatus::Failed, 0};
        }
        // A short write still returns Ok; the caller sees the shortfall only through the count.
        return {HidIoStatus::Ok, static_cast<std::size_t>(written)};
    }
}

void HidrawIo::abort()
{
    m_aborted = true;
    // The counter is never read back, so the eventfd stays readable and every
    // later wait ends at once as well.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_abortFd.get(), &one, sizeof one);
}

// sysfsRoot prefixes the class/hidraw lookups and deviceRoot prefixes node paths; watchChanges
// watches only when they are "/sys" and "/dev".
HidrawBackend::HidrawBackend(std::string sysfsRoot, std::string deviceRoot)
    : m_sysfsRoot(std::move(sysfsRoot)), m_deviceRoot(std::move(deviceRoot))
{
}

std::string HidrawBackend::nodePath(unsigned number) const
{
    // Device root "/dev" and number 3 give "/dev/hidraw3".
    return m_deviceRoot + "/" + std::string(kNodePrefix) + std::to_string(number);
}

// Takes a snapshot of one node. It resolves class/hidraw/hidrawN/device to the HID device
// directory, takes the ids from its uevent or else from the USB device above it, then reads and
// parses the report descriptor. It gives nullopt when the ids, the descriptor or its parse are
// missing.
std::optional<HidrawNodeInfo> HidrawBackend::describe(unsigned number) const
{
    std::error_code ec;
    const fs::path classEntry = fs::path(m_sysfsRoot) / "class" / "hidraw" / (std::string(kNodePrefix) + std::to_string(number));
    // canonical resolves the symlink, so the parent_path steps below walk the real device tree
    // rather than the class directory.
    const fs::path hidDevice = fs::canonical(classEntry / "device", ec);
    if (ec)
        return std::nullopt;

    HidrawNodeInfo node;
    node.number = number;
    const bool haveHidId = readHidId(hidDevice / "uevent", node.attributes);

    // A USB HID device sits below its USB interface, which sits below the USB device.
    const fs::path usbInterface = hidDevice.parent_path();
    // Without a bInterfaceNumber one level up, interfaceNumber is not set here and the ids must
    // come from HID_ID alone.
    if (const auto interfaceNumber = readHexAttribute(usbInterface / "bInterfaceNumber")) {
        node.interfaceNumber = static_cast<std::uint16_t>(*interfaceNumber);
        const fs::path usbDevice = usbInterface.parent_path();
        // HID_ID, when read, takes precedence over idVendor and idProduct.
        if (!haveHidId) {
            const auto vendor = readHexAttribute(usbDevice / "idVendor");
            const auto product = readHexAttribute(usbDevice / "idProduct");
            if (!vendor || !product)
                return std::nullopt;
            node.attributes.vendorId = static_cast<std::uint16_t>(*vendor);
            node.attributes.productId = static_cast<std::uint16_t>(*product);
        }
        // bcdDevice is optional; without it, versionNumber is left as it was.
        if (const auto version = readHexAttribute(usbDevice / "bcdDevice"))
            node.attributes.versionNumber = static_cast<std::uint16_t>(*version);
    } else if (!haveHidId) {
        return std::nullopt;
    }

    const auto descriptor = readFile(hidDevice / "report_descriptor", kMaxDescriptorRead);
    if (!descriptor)
        return std::nullopt;
    node.descriptor.assign(descriptor->begin(), descriptor->end());
    auto collections = ParseReportDescriptor(node.descriptor);
    // A descriptor the parser refuses drops the whole node.
    if (!collections)
        return std::nullopt;
    node.collections = std::move(*collections);
    return node;
}

std::string HidrawBackend::pathFor(const HidrawNodeInfo& node, std::size_t collection) const
{
    // Collections are numbered from 1 only when the interface has several.
    const std::uint16_t tag = node.collections.size() > 1 ? static_cast<std::uint16_t>(collection + 1) : 0;
    // For example, node 3 with ids 320f and 5055, interface 1 and two collections gives
    // "/dev/hidraw3#vid_320f&pid_5055&mi_01&col01" for collection 0; with a single collection, no
    // &col tag is written.
    return nodePath(node.number)
           + InterfacePathTags(node.attributes.vendorId, node.attributes.productId, node.interfaceNumber, tag);
}

std::unique_ptr<HidChangeMonitor> HidrawBackend::watchChanges(std::string* why)
{
    // A fixture tree of nodes changes only when its test says so.
    if (m_sysfsRoot != "/sys" || m_deviceRoot != "/dev") {
        if (why)
            *why = "the nodes are not the machine's";
        return nullptr;
    }
    return openUdevChangeMonitor(why);
}

// Gives one path per top-level collection of every node that can be described, ordered by node
// number and then by collection. It gives nullopt only when the class directory exists but cannot
// be listed.
std::optional<std::vector<std::string>> HidrawBackend::enumerate()
{
    const fs::path classDir = fs::path(m_sysfsRoot) / "class" / "hidraw";
    std::error_code ec;
    fs::directory_iterator entries(classDir, ec);
    if (ec) {
        // Without the hidraw class there is simply no interface yet.
        if (ec == std::errc::no_such_file_or_directory)
            return std::vector<std::string>{};
        return std::nullopt;
    }
    std::vector<unsigned> numbers;
    for (const fs::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kNodePrefix, 0) != 0)
            continue;
        // Names such as "hidrawx" or suffixes longer than six digits are skipped.
        if (const auto number = parseDecimal(std::string_view(name).substr(kNodePrefix.size())))
            numbers.push_back(*number);
    }
    // The sort is numeric, so hidraw10 follows hidraw9 rather than hidraw1.
    std::sort(numbers.begin(), numbers.end());

    std::vector<std::string> paths;
    for (unsigned number : numbers) {
        // An interface whose attributes or descriptor cannot be read cannot be
        // opened either; it is left out rather than failing the whole pass.
        const auto node = describe(number);
        if (!node)
            continue;
        for (std::size_t i = 0; i < node->collections.size(); ++i)
            paths.push_back(pathFor(*node, i));
    }
    return paths;
}

// The sharing mode is not used by this backend.
std::unique_ptr<HidConnection> HidrawBackend::open(const std::string& path, HidAccess access, HidSharing,
                                                   HidOpenError* error)
{
    // Stores the reason when error is given and yields the null connection to return.
    auto refuse = [error](HidOpenError why) {
        if (error)
            *error = why;
        return nullptr;
    };
    if (error)
        *error = HidOpenError::None;

    // Only a hidraw node under the device root is ever opened, whatever the
    // path says; its number is read from the node part alone.
    const std::string_view node = std::string_view(path).substr(0, path.find('#'));
    // "/dev/hidraw3#vid_320f&pid_5055&mi_01" gives node "/dev/hidraw3" and number 3. A path
    // without '#' uses the whole string, because substr with npos takes everything.
    const std::string prefix = m_deviceRoot + "/" + std::string(kNodePrefix);
    if (node.substr(0, prefix.size()) != prefix)
        return refuse(HidOpenError::NotFound);
    const auto number = parseDecimal(node.substr(prefix.size()));
    if (!number)
        return refuse(HidOpenError::NotFound);

    // Describe runs again, so the connection carries the node's current attributes and collections
    // rather than those from enumeration.
    auto info = describe(*number);
    if (!info)
        return refuse(HidOpenError::NotFound);
    // Node numbers are reused: a node that now belongs to another device is
    // not the interface the path named.
    if (VendorIdFromPath(path) != info->attributes.vendorId || ProductIdFromPath(path) != info->attributes.productId ||
        InterfaceFromPath(path) != info->interfaceNumber)
        return refuse(HidOpenError::NotFound);
    // With several collections, &col01 to &colN select index 0 to N-1. With one, an absent tag (0)
    // or &col01 both select index 0.
    const std::uint16_t collectionNumber = CollectionFromPath(path);
    const std::size_t count = info->collections.size();
    int index = 0;
    if (count > 1) {
        if (collectionNumber < 1 || collectionNumber > count)
            return refuse(HidOpenError::NotFound);
        index = collectionNumber - 1;
    } else if (collectionNumber > 1) {
        return refuse(HidOpenError::NotFound);
    }

    const std::string nodeName = nodePath(*number);
    // Without access, the node is only opened with O_PATH to check that it can be reached, and the
    // probe descriptor is not kept. The connection has no I/O, so every read and write fails.
    if (access == HidAccess::None) {
        UniqueFd probe(::open(nodeName.c_str(), O_PATH | O_CLOEXEC));
        if (!probe.valid())
            return refuse(openErrorFor(errno));
        return std::make_unique<HidrawConnection>(std::move(*info), index, access, nullptr);
    }

    // O_NONBLOCK makes read and write return EAGAIN instead of blocking, so all waiting happens in
    // poll, where abort and the deadline apply.
    int flags = O_CLOEXEC | O_NONBLOCK;
    if (access == HidAccess::ReadWrite)
        flags |= O_RDWR;
    else if (access == HidAccess::Write)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    UniqueFd fd(::open(nodeName.c_str(), flags));
    if (!fd.valid())
        return refuse(openErrorFor(errno));

    // Ids are on the wire when any collection of the interface uses them, and the reads are then
    // filtered by the chosen collection's input ids.
    const bool numbered = std::any_of(info->collections.begin(), info->collections.end(),
                                      [](const HidCollectionCaps& caps) { return caps.usesReportIds; });
    // Without ids every report is this interface's only collection's.
    std::vector<std::uint8_t> accepted;
    if (numbered)
        accepted = info->collections[static_cast<std::size_t>(index)].reportIds(HidReportType::Input);
    if (numbered && accepted.empty())
        accepted.push_back(0); // no input report of its own: ids start at 1, so nothing matches
    auto io = std::make_unique<HidrawIo>(std::move(fd), std::move(accepted), numbered);
    return std::make_unique<HidrawConnection>(std::move(*info), index, access, std::move(io));
}

} // namespace vantorix
