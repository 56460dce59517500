/*
 * Answers a receiver's command reports: while the link is up, every request except the link query
 * goes to the device's firmware on the receiver route; otherwise the receiver builds its own
 * sealed reply, echoing the request header.
 */
#include "receiver_model.h"

#include <algorithm>

namespace vantorix::sim {

namespace cr = command_report;

std::optional<CommandReport> ReceiverModel::answer(std::span<const std::uint8_t> request, FirmwareModel& device) const
{
    if (request.size() <= cr::kCommandAt || request[cr::kReportIdAt] != cr::kReportId)
        return std::nullopt;
    const bool linkQuery = request[cr::kCommandAt] == static_cast<std::uint8_t>(CommandCode::QueryWirelessLink);
    if (m_linked.load() && !linkQuery)
        return device.answer(request, Route::Receiver);

    CommandReport reply{};
    reply[cr::kReportIdAt] = cr::kReportId;
    // The echo stops at the status byte, or sooner for a short request, so the zeroed reply keeps
    // status 0.
    const std::size_t echoEnd = std::min<std::size_t>(request.size(), cr::kStatusAt);
    std::copy(request.begin() + cr::kLengthAt, request.begin() + static_cast<std::ptrdiff_t>(echoEnd),
              reply.begin() + cr::kLengthAt);
    reply[cr::kCommandAt] = cr::kReceiverUnreachable;
    if (m_linked.load())
        reply[cr::kPayloadAt] = cr::kLinkUp;
    SealCommandReport(reply);
    return reply;
}

} // namespace vantorix::sim
