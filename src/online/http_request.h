#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace vantorix {

// How requests are made. Each caller passes its own copy, so there is no
// process-wide state to reset between uses.
struct HttpSettings {
    std::string userAgent = "Vantorix/1.0";
    // Refuses a server whose certificate does not check out; the user can
    // turn this off for a server with a self-signed certificate.
    bool checkCertificate = true;
    // Connecting (name look-up included) may take this long.
    std::chrono::milliseconds connectTimeout{60000};
    // The whole exchange, connecting included, may take this long.
    std::chrono::milliseconds totalTimeout{120000};
    // The explicit proxy ("host:port"), used only when a request asks for it.
    // Without it the usual environment variables (http_proxy, https_proxy,
    // no_proxy) choose the proxy.
    std::string proxyServer;
    std::string proxyUser;
    std::string proxyPassword;
};

enum class ExplicitProxy { Off, On };

// What the last request went through, for the debug lines and tests.
struct HttpOutcome {
    int lastError = 0; // 3: empty url, 87: unknown method, else the transfer's error code
    long status = 0;   // the response's status code; 0 when none was received
    bool cut = false;  // the body was longer than the output and was cut there
};

// Written at the start of the output when the request never reached a server.
inline constexpr std::string_view kNoLinkServer = "NO_LINK_SERVER";

inline constexpr int kHttpErrorEmptyUrl = 3;
inline constexpr int kHttpErrorBadMethod = 87;

// Sends one request and collects the response body into `output`, which the
// caller clears beforehand (no terminating zero is written).
//
// - method: "GET" or "POST", any case.
// - body: sent as it is; empty sends none. The request carries the header
//   lines "Content-Length:<body size>", "Content-Type:
//   application/x-www-form-urlencoded" and "Accept:application/prs.Orbex.v1+json".
// - Any status is accepted: a 404 page is returned like a 200 one.
// - The body is cut at the size of `output`.
// - Redirects are followed up to five times with the same method and body; a
//   request to an https:// address is never redirected to http://.
// - `stopRequested`, when given, is asked while the transfer runs; true ends
//   it as if the server had stopped answering.
//
// Returns -1 when the request could not be prepared (empty url, unknown
// method); otherwise the number of body bytes written. When the request never
// reached a server (bad url, no connection, refused certificate) that number
// is 0 and `output` starts with "NO_LINK_SERVER" (as much of it as fits).
int HttpRequest(std::string_view method, std::string_view url, std::span<const std::uint8_t> body,
                std::span<char> output, ExplicitProxy proxy, const HttpSettings& settings,
                HttpOutcome* outcome = nullptr, const std::function<bool()>& stopRequested = {});

} // namespace vantorix
