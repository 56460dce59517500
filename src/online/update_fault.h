#pragma once

#include <array>
#include <string_view>

namespace vantorix {

// Why a row of the update check got no usable answer.
enum class UpdateFault {
    None,
    NoServer,        // no server is set: nothing was asked
    Unreached,       // no connection, or the certificate was refused
    TimedOut,        // the server did not answer within the check's bound
    Cancelled,       // the user ended the check
    ServerError,     // a status other than 2xx
    EmptyAnswer,     // a 2xx without a body
    BadAnswer,       // a body that is no JSON object
    OversizedAnswer, // a body longer than an answer may be
    RedirectLoop,    // more redirects than are followed
    RedirectRefused, // a redirect to a scheme that is not allowed (HTTPS to HTTP)
};

struct UpdateFaultRow {
    UpdateFault fault;
    std::string_view id;      // for the command line and its JSON
    std::string_view textKey; // the window's text
};

inline constexpr std::array<UpdateFaultRow, 11> kUpdateFaults{{
    {UpdateFault::None, "", ""},
    {UpdateFault::NoServer, "no-server", "UpdateNoServerText"},
    {UpdateFault::Unreached, "unreachable", "NoUpdateInfoText"},
    {UpdateFault::TimedOut, "timed-out", "UpdateTimedOutText"},
    {UpdateFault::Cancelled, "cancelled", "UpdateCancelledText"},
    {UpdateFault::ServerError, "server-error", "UpdateServerErrorText"},
    {UpdateFault::EmptyAnswer, "empty-answer", "UpdateEmptyAnswerText"},
    {UpdateFault::BadAnswer, "bad-answer", "UpdateBadAnswerText"},
    {UpdateFault::OversizedAnswer, "oversized-answer", "UpdateOversizedAnswerText"},
    {UpdateFault::RedirectLoop, "redirect-loop", "UpdateRedirectLoopText"},
    {UpdateFault::RedirectRefused, "redirect-refused", "UpdateRedirectRefusedText"},
}};

constexpr const UpdateFaultRow& UpdateFaultOf(UpdateFault fault)
{
    return kUpdateFaults[static_cast<std::size_t>(fault)];
}

} // namespace vantorix
