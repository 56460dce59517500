#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "hid_backend.h"
#include "hid_descriptor.h"
#include "platform/unique_fd.h"

namespace vantorix {

// Moves whole reports over an open descriptor that keeps report boundaries: a
// hidraw node, or in tests one end of a SOCK_SEQPACKET socket pair. Waits with
// poll() on the descriptor and on an eventfd that abort() signals.
class HidrawIo {
public:
    // `acceptedIds`: the report ids whose input reports read() returns; others
    // (reports of another collection of the same interface) are skipped. Empty
    // accepts every report. `numbered`: whether the interface's reports start
    // with their id; when they do not, read() puts a 0 id byte in front.
    HidrawIo(UniqueFd fd, std::vector<std::uint8_t> acceptedIds, bool numbered);

    // One whole input report, id first, cut to `buffer`. TimedOut when none
    // came within `timeoutMs` (kInfiniteTimeout: no limit), Gone when the
    // device went away, Aborted once abort() was called.
    HidIoResult read(std::span<std::uint8_t> buffer, int timeoutMs);
    // One whole output report, id first (0 for an interface without ids: the
    // kernel drops that byte itself, so it is passed on unchanged).
    HidIoResult write(std::span<const std::uint8_t> report, int timeoutMs);
    // Wakes a blocked read or write at once; every later call returns Aborted.
    void abort();

private:
    enum class Wait { Ready, TimedOut, Aborted, Gone, Failed };
    Wait waitFor(short events, std::optional<std::chrono::steady_clock::time_point> deadline);
    static HidIoStatus statusOf(Wait wait);
    bool accepts(std::uint8_t reportId) const;

    UniqueFd m_fd;
    UniqueFd m_abortFd;
    std::atomic<bool> m_aborted{false};
    std::vector<std::uint8_t> m_acceptedIds;
    bool m_numbered;
    std::vector<std::uint8_t> m_scratch; // one report as the node delivers it
};

// What sysfs says about one hidraw node.
struct HidrawNodeInfo {
    unsigned number = 0; // N of hidrawN
    HidAttributes attributes;
    std::uint16_t interfaceNumber = 0;
    std::vector<std::uint8_t> descriptor;
    std::vector<HidCollectionCaps> collections;
};

// The machine's hidraw nodes. Paths look like
// "/dev/hidraw3#vid_320f&pid_5055&mi_01&col02", one per top-level collection;
// the "&col" part (1-based) is written only when the interface has more than
// one collection. Sharing modes do not exist for hidraw and are ignored.
class HidrawBackend : public HidBackend {
public:
    explicit HidrawBackend(std::string sysfsRoot = "/sys", std::string deviceRoot = "/dev");

    std::optional<std::vector<std::string>> enumerate() override;
    std::unique_ptr<HidConnection> open(const std::string& path, HidAccess access, HidSharing sharing,
                                        HidOpenError* error) override;
    // udev's announcements, for the machine's own nodes only.
    std::unique_ptr<HidChangeMonitor> watchChanges(std::string* why) override;

    // Reads the node's attributes and descriptor; nullopt when the node is not
    // there or its descriptor does not parse.
    std::optional<HidrawNodeInfo> describe(unsigned number) const;

private:
    std::string pathFor(const HidrawNodeInfo& node, std::size_t collection) const;
    std::string nodePath(unsigned number) const;

    std::string m_sysfsRoot;
    std::string m_deviceRoot;
};

} // namespace vantorix
