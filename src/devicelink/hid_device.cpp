/*
 * Opens one HID interface through the backend and keeps what the rest of the program needs from
 * it. Open parses the connection's report descriptor, selects the top-level collection the
 * connection names, and prepares the input buffer and item lists from its capabilities. The
 * connection pointer is guarded by a mutex; Read and Write take a shared copy and transfer outside
 * the lock, so Close on another thread can take the pointer, abort the transfer and clear the
 * capabilities.
 */
#include "hid_device.h"

#include "hid_path.h"

namespace vantorix {

HidDevice::HidDevice(HidBackend& backend) : m_backend(backend) {}

HidDevice::~HidDevice()
{
    Close();
}

bool HidDevice::EnumeratePaths()
{
    m_cursor = 0;
    auto paths = m_backend.enumerate();
    if (!paths) {
        // A failed enumeration leaves an empty list, so NextPath returns nullopt at once.
        m_paths.clear();
        return false;
    }
    m_paths = std::move(*paths);
    return true;
}

std::optional<std::string> HidDevice::NextPath()
{
    if (m_cursor >= m_paths.size())
        return std::nullopt;
    return m_paths[m_cursor++];
}

void HidDevice::FreePaths()
{
    m_paths.clear();
    m_cursor = 0;
}

bool HidDevice::Open(std::string_view path, HidAccess access, HidSharing sharing)
{
    // An earlier connection is aborted and its capabilities cleared before anything about the new
    // path is recorded.
    Close();
    m_lastOpenError = HidOpenError::None;
    if (path.size() > kMaxPathLength) {
        m_lastOpenError = HidOpenError::Failed;
        return false;
    }
    m_path.assign(path);

    HidOpenError error = HidOpenError::None;
    std::shared_ptr<HidConnection> opened = m_backend.open(m_path, access, sharing, &error);
    if (!opened) {
        // A backend that refuses without a reason is reported as Failed.
        m_lastOpenError = error == HidOpenError::None ? HidOpenError::Failed : error;
        return false;
    }

    const auto collections = ParseReportDescriptor(opened->reportDescriptor());
    const int index = opened->topLevelCollection();
    // The descriptor must parse and the index must name one of its collections; otherwise the
    // just-opened connection is aborted and nothing is kept.
    if (!collections || index < 0 || index >= static_cast<int>(collections->size())) {
        m_lastOpenError = HidOpenError::Failed;
        opened->abort();
        return false;
    }

    m_attributes = opened->attributes();
    m_caps = (*collections)[index];
    // Sized to the input report length, id byte included, or 0 when there is no input report.
    m_inputReport.assign(m_caps.length(HidReportType::Input), 0);
    m_inputItems = BuildHidItems(m_caps, HidReportType::Input);
    m_outputItems = BuildHidItems(m_caps, HidReportType::Output);
    m_featureItems = BuildHidItems(m_caps, HidReportType::Feature);
    m_interface = InterfaceFromPath(m_path);
    m_collection = CollectionFromPath(m_path);

    // Stored last, so isOpen() turns true only after the capabilities are in place.
    std::lock_guard lock(m_connectionMutex);
    m_connection = std::move(opened);
    return true;
}

void HidDevice::Close()
{
    std::shared_ptr<HidConnection> closing;
    {
        std::lock_guard lock(m_connectionMutex);
        closing = std::move(m_connection);
    }
    // Nothing to abort or reset when no connection was open.
    if (!closing)
        return;
    // A reader blocked on another thread holds its own reference; abort wakes
    // it, and the connection is released when the last reference goes.
    closing->abort();
    resetCapabilities();
}

void HidDevice::resetCapabilities()
{
    m_caps = {};
    m_attributes = {};
    m_inputReport.clear();
    m_inputItems.clear();
    m_outputItems.clear();
    m_featureItems.clear();
}

bool HidDevice::isOpen() const
{
    return connection() != nullptr;
}

std::shared_ptr<HidConnection> HidDevice::connection() const
{
    std::lock_guard lock(m_connectionMutex);
    return m_connection;
}

bool HidDevice::Read(std::span<std::uint8_t> buffer, std::size_t& bytesRead, int timeoutMs)
{
    bytesRead = 0;
    // The copy keeps the connection alive through a blocking read even if Close runs meanwhile;
    // abort then ends the read.
    auto open = connection();
    if (!open) {
        m_lastIoStatus = HidIoStatus::Failed;
        return false;
    }
    const HidIoResult result = open->read(buffer, timeoutMs);
    m_lastIoStatus = result.status;
    if (!result.ok())
        return false;
    bytesRead = result.bytes;
    return true;
}

bool HidDevice::Write(std::span<const std::uint8_t> report, std::size_t& bytesWritten, int timeoutMs)
{
    bytesWritten = 0;
    auto open = connection();
    if (!open) {
        m_lastIoStatus = HidIoStatus::Failed;
        return false;
    }
    const HidIoResult result = open->write(report, timeoutMs);
    m_lastIoStatus = result.status;
    if (!result.ok())
        return false;
    bytesWritten = result.bytes;
    return true;
}

bool HidDevice::UnpackReport(std::span<const std::uint8_t> report, HidReportType type,
                             std::vector<HidData>& items) const
{
    return vantorix::UnpackReport(report, type, items, m_caps);
}

} // namespace vantorix
