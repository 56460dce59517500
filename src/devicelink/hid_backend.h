#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vantorix {

// What an open asks of the interface.
enum class HidAccess : unsigned {
    None = 0,      // only to see whether the interface is still there
    Read = 1,
    Write = 2,
    ReadWrite = 3,
};
inline bool hasAccess(HidAccess set, HidAccess wanted)
{
    return (static_cast<unsigned>(set) & static_cast<unsigned>(wanted)) != 0;
}

enum class HidSharing {
    ReadWrite, // others may read and write too
    ReadOnly,  // others may only read
};

enum class HidOpenError {
    None,
    NotFound,         // no such path (unplugged)
    PermissionDenied, // the node exists but this user may not open it
    Busy,
    Failed,           // anything else, including a descriptor that does not parse
};

struct HidAttributes {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::uint16_t versionNumber = 0;
};

enum class HidIoStatus {
    Ok,
    TimedOut,
    Aborted, // abort() was called: the connection is closing
    Gone,    // the device went away
    Failed,
};

struct HidIoResult {
    HidIoStatus status = HidIoStatus::Failed;
    std::size_t bytes = 0;
    bool ok() const { return status == HidIoStatus::Ok; }
};

constexpr int kInfiniteTimeout = -1;

// One opened HID interface (one top-level collection).
class HidConnection {
public:
    virtual ~HidConnection() = default;

    virtual HidAttributes attributes() const = 0;

    // The report descriptor of the whole USB interface, and which of its
    // top-level collections (0-based) this connection is.
    virtual std::vector<std::uint8_t> reportDescriptor() const = 0;
    virtual int topLevelCollection() const = 0;

    // Reads one whole input report of this collection into `buffer`, report
    // id first (0 when the collection uses no ids). Blocks at most
    // `timeoutMs` (kInfiniteTimeout: no limit). A report longer than the
    // buffer is cut to it.
    virtual HidIoResult read(std::span<std::uint8_t> buffer, int timeoutMs) = 0;

    // Writes one whole output report, report id first.
    virtual HidIoResult write(std::span<const std::uint8_t> report, int timeoutMs) = 0;

    // Ends a blocked read or write at once (it returns Aborted) and makes every
    // later one fail the same way. Safe from any thread, any number of times.
    virtual void abort() = 0;
};

// Tells a waiting discovery that interfaces may have come or gone, so it
// need not look at a fixed interval.
class HidChangeMonitor {
public:
    enum class Wait { Changed, TimedOut, Woken };

    virtual ~HidChangeMonitor() = default;

    // Blocks until an interface was added or removed, wake() was called or
    // `timeout` passed (std::nullopt: no limit). Changes that came while
    // nobody waited end the next wait at once.
    virtual Wait wait(std::optional<std::chrono::milliseconds> timeout) = 0;

    // Ends a wait at once, or the next one when nobody waits. Safe from any
    // thread.
    virtual void wake() = 0;
};

// The HID interfaces of the machine, or a stand-in for them.
class HidBackend {
public:
    virtual ~HidBackend() = default;

    // The paths of every present interface, one per top-level collection;
    // nullopt when enumeration itself failed.
    virtual std::optional<std::vector<std::string>> enumerate() = 0;

    // Opens one path. With HidAccess::None the result only proves that the
    // interface is still present; reads and writes on it fail.
    virtual std::unique_ptr<HidConnection> open(const std::string& path, HidAccess access, HidSharing sharing,
                                                HidOpenError* error) = 0;

    // A monitor of arrivals and removals; null, with the reason in `why`,
    // where none can be had (the caller then looks at an interval).
    virtual std::unique_ptr<HidChangeMonitor> watchChanges(std::string* why)
    {
        if (why)
            *why = "this backend reports no changes";
        return nullptr;
    }
};

} // namespace vantorix
