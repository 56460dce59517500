#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "hid_backend.h"
#include "hid_descriptor.h"
#include "hid_report.h"

namespace vantorix {

// One HID interface: enumerates the present interfaces, opens one, reads its
// capabilities, and moves whole reports with a time-out that Close() from
// another thread cuts short.
class HidDevice {
public:
    static constexpr std::size_t kMaxPathLength = 259; // characters, as the fixed path buffer allows

    explicit HidDevice(HidBackend& backend);
    ~HidDevice();
    HidDevice(const HidDevice&) = delete;
    HidDevice& operator=(const HidDevice&) = delete;

    // Fills the path list and resets its cursor; false when enumeration failed.
    bool EnumeratePaths();
    // The path at the cursor, advancing it; nullopt once the list is exhausted.
    std::optional<std::string> NextPath();
    void FreePaths();

    // Opens a path (closing any earlier open first) and reads its capabilities.
    // False, and the object left closed, when the path is too long, the open is
    // refused or the capabilities cannot be read.
    bool Open(std::string_view path, HidAccess access, HidSharing sharing);
    // Aborts a transfer in progress on another thread and releases everything
    // the open obtained. Closing a closed object does nothing.
    void Close();
    bool isOpen() const;

    // One whole report in either direction. False with a byte count of 0 on
    // failure, time-out (kInfiniteTimeout: none) or Close().
    bool Read(std::span<std::uint8_t> buffer, std::size_t& bytesRead, int timeoutMs);
    bool Write(std::span<const std::uint8_t> report, std::size_t& bytesWritten, int timeoutMs);

    // Parses a report into the items of its type (see hid_report.h).
    bool UnpackReport(std::span<const std::uint8_t> report, HidReportType type, std::vector<HidData>& items) const;

    const std::string& path() const { return m_path; }
    const HidAttributes& attributes() const { return m_attributes; }
    const HidCollectionCaps& caps() const { return m_caps; }
    std::uint16_t usagePage() const { return m_caps.usagePage; }
    std::uint16_t usage() const { return m_caps.usage; }
    std::uint16_t interfaceNumber() const { return m_interface; }
    std::uint16_t collectionNumber() const { return m_collection; }
    HidOpenError lastOpenError() const { return m_lastOpenError; }
    HidIoStatus lastIoStatus() const { return m_lastIoStatus; }

    // The input report buffer (capabilities' input length) and its items.
    std::vector<std::uint8_t>& inputReport() { return m_inputReport; }
    std::vector<HidData>& inputItems() { return m_inputItems; }

private:
    std::shared_ptr<HidConnection> connection() const;
    void resetCapabilities();

    HidBackend& m_backend;
    std::vector<std::string> m_paths;
    std::size_t m_cursor = 0;

    mutable std::mutex m_connectionMutex; // guards the pointer, not the transfers
    std::shared_ptr<HidConnection> m_connection;

    std::string m_path;
    HidAttributes m_attributes;
    HidCollectionCaps m_caps;
    std::uint16_t m_interface = 0;
    std::uint16_t m_collection = 0;
    HidOpenError m_lastOpenError = HidOpenError::None;
    HidIoStatus m_lastIoStatus = HidIoStatus::Ok;

    std::vector<std::uint8_t> m_inputReport;
    std::vector<HidData> m_inputItems;
    std::vector<HidData> m_outputItems;
    std::vector<HidData> m_featureItems;
};

} // namespace vantorix
