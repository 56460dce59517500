/*
 * Stands in for a device in the fuzzers. ReplyBackend opens the simulator's interface only for its
 * paths, attributes and descriptor, then wraps it in a ReplyConnection. That connection just
 * remembers what is written, and each read takes the next reply from one shared ReplySource. The
 * source hands out replies under its own mutex, so connections on several threads use up the one
 * input in turn.
 */
#include "reply_backend.h"

#include <algorithm>
#include <atomic>

#include "devicelink/command_report.h"

namespace vantorix::fuzz {

namespace {

constexpr std::uint8_t kEchoRequest = 1u << 0;
constexpr std::uint8_t kShortReply = 1u << 1;

class ReplyConnection final : public HidConnection {
public:
    ReplyConnection(std::unique_ptr<HidConnection> inner, ReplySource& replies, HidIoStatus whenDone)
        : m_inner(std::move(inner)), m_replies(replies), m_whenDone(whenDone)
    {
    }

    HidAttributes attributes() const override { return m_inner->attributes(); }
    std::vector<std::uint8_t> reportDescriptor() const override { return m_inner->reportDescriptor(); }
    int topLevelCollection() const override { return m_inner->topLevelCollection(); }

    // The time-out is ignored: either the input holds a reply, or the read ends at once with the
    // status chosen at open.
    HidIoResult read(std::span<std::uint8_t> buffer, int) override
    {
        if (m_aborted.load())
            return {HidIoStatus::Aborted, 0};
        std::vector<std::uint8_t> request;
        {
            // Copied under the lock because a write on another thread may replace the request
            // meanwhile.
            std::lock_guard lock(m_requestMutex);
            request = m_lastRequest;
        }
        const auto reply = m_replies.next(request);
        if (!reply)
            return {m_whenDone, 0};
        // A reply longer than the buffer is cut to buffer.size() bytes.
        const std::size_t bytes = std::min(buffer.size(), reply->size());
        std::copy_n(reply->begin(), bytes, buffer.begin());
        return {HidIoStatus::Ok, bytes};
    }

    HidIoResult write(std::span<const std::uint8_t> report, int) override
    {
        if (m_aborted.load())
            return {HidIoStatus::Aborted, 0};
        std::lock_guard lock(m_requestMutex);
        // Only remembered for the next read's echo; nothing reaches the inner interface.
        m_lastRequest.assign(report.begin(), report.end());
        return {HidIoStatus::Ok, report.size()};
    }

    void abort() override { m_aborted.store(true); }

private:
    std::unique_ptr<HidConnection> m_inner;
    ReplySource& m_replies;
    HidIoStatus m_whenDone;
    std::atomic<bool> m_aborted{false};
    std::mutex m_requestMutex;
    std::vector<std::uint8_t> m_lastRequest;
};

} // namespace

// Example: flag 0x16 has bit 1 set, so 0x16 >> 2 = 5 bytes follow. Flag 0x01 takes a full kSize
// block and gets the request's id and command. An input that ends early gives a shorter reply
// rather than none.
std::optional<std::vector<std::uint8_t>> ReplySource::next(std::span<const std::uint8_t> request)
{
    std::lock_guard lock(m_mutex);
    if (m_input.empty())
        return std::nullopt;
    const std::uint8_t flag = m_input.front();
    m_input = m_input.subspan(1);
    const std::size_t length = std::min<std::size_t>(
        (flag & kShortReply) ? flag >> 2 : command_report::kSize, m_input.size());
    std::vector<std::uint8_t> reply(m_input.begin(), m_input.begin() + static_cast<std::ptrdiff_t>(length));
    m_input = m_input.subspan(length);
    // The echo applies only to full replies; the resize pads a cut reply with zeros so the id and
    // command positions exist.
    if ((flag & kEchoRequest) && !(flag & kShortReply)) {
        reply.resize(command_report::kSize);
        // A request too short to hold a command leaves those reply bytes as they came.
        if (request.size() > command_report::kCommandAt) {
            reply[command_report::kReportIdAt] = request[command_report::kReportIdAt];
            reply[command_report::kCommandAt] = request[command_report::kCommandAt];
        }
    }
    return reply;
}

ReplyBackend::ReplyBackend(HidBackend& interfaces, ReplySource& replies)
    : m_interfaces(interfaces), m_replies(replies)
{
}

std::unique_ptr<HidConnection> ReplyBackend::open(const std::string& path, HidAccess access, HidSharing sharing,
                                                  HidOpenError* error)
{
    std::unique_ptr<HidConnection> inner = m_interfaces.open(path, access, sharing, error);
    if (!inner)
        return nullptr;
    // Chosen once per connection at open, so only the connection to the event path ends with Gone.
    const HidIoStatus whenDone = path == m_eventPath ? HidIoStatus::Gone : HidIoStatus::TimedOut;
    return std::make_unique<ReplyConnection>(std::move(inner), m_replies, whenDone);
}

} // namespace vantorix::fuzz
