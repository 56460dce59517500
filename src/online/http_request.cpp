/*
 * Sends one GET or POST through a libcurl easy handle and copies the response body into a fixed
 * buffer the caller owns. HttpRequest checks the url and method, builds the header list and sets
 * each option through setOption, then runs the transfer. The write callback writeBody and the
 * progress callback checkStop reach the BodySink and the stop function through libcurl's data
 * pointers, so both are locals that outlive curl_easy_perform. Afterwards the transfer's code, the
 * response status and whether the body was cut decide what is returned and what the outcome
 * records.
 */
#include "http_request.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

#include <curl/curl.h>

#include "platform/debug_line.h"

namespace vantorix {

namespace {

constexpr char kContentType[] = "Content-Type: application/x-www-form-urlencoded";
constexpr char kAccept[] = "Accept:application/prs.Orbex.v1+json";
constexpr long kMaxRedirects = 5;

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

enum class Method { Get, Post };

// Sizes must match first; OR-ing 0x20 then folds ASCII capitals to small letters, so 'G' (0x47)
// and 'g' (0x67) compare equal.
bool sameLetters(std::string_view text, std::string_view name)
{
    return text.size() == name.size() && std::equal(text.begin(), text.end(), name.begin(), [](char a, char b) {
               return (a | 0x20) == (b | 0x20);
           });
}

std::optional<Method> methodOf(std::string_view text)
{
    if (sameLetters(text, "GET"))
        return Method::Get;
    if (sameLetters(text, "POST"))
        return Method::Post;
    return std::nullopt;
}

// A url shorter than the scheme gives a shorter view, so the size check fails: "http" is not
// secure.
bool isSecure(std::string_view url)
{
    constexpr std::string_view scheme = "https://";
    return sameLetters(url.substr(0, scheme.size()), scheme);
}

// Where the response body goes: the caller's buffer and no further.
struct BodySink {
    std::span<char> output;
    std::size_t written = 0;
    bool full = false;
};

// Copies at most the space left in the caller's buffer, e.g. 10 bytes with 8 written and 5 offered
// takes 2, marks the sink full and returns 2, which makes libcurl end the transfer with a write
// error.
std::size_t writeBody(char* data, std::size_t size, std::size_t count, void* context)
{
    auto& sink = *static_cast<BodySink*>(context);
    const std::size_t offered = size * count;
    const std::size_t taken = std::min(offered, sink.output.size() - sink.written);
    std::memcpy(sink.output.data() + sink.written, data, taken);
    sink.written += taken;
    if (taken < offered) {
        // Returning short ends the transfer: nothing more would fit anyway.
        sink.full = true;
        return taken;
    }
    return offered;
}

// A nonzero return makes libcurl abort the transfer from inside its progress callback.
int checkStop(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto& stopRequested = *static_cast<const std::function<bool()>*>(context);
    return stopRequested() ? 1 : 0;
}

void putNoLink(std::span<char> output)
{
    const std::size_t length = std::min(output.size(), kNoLinkServer.size());
    std::memcpy(output.data(), kNoLinkServer.data(), length);
}

// Once per process, before the first handle; later calls are free.
void initialiseCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A failed option does not stop the request: its code is kept in the outcome and later options are
// still set, so only the last failure is seen.
template <typename Value>
void setOption(CURL* handle, CURLoption option, Value value, int* lastError)
{
    if (const CURLcode code = curl_easy_setopt(handle, option, value); code != CURLE_OK)
        *lastError = static_cast<int>(code);
}

} // namespace

int HttpRequest(std::string_view method, std::string_view url, std::span<const std::uint8_t> body,
                std::span<char> output, ExplicitProxy proxy, const HttpSettings& settings, HttpOutcome* outcome,
                const std::function<bool()>& stopRequested)
{
    // A null outcome writes into a local, so the code below never needs to check for null;
    // clearing it drops values from an earlier request.
    HttpOutcome local;
    HttpOutcome& result = outcome ? *outcome : local;
    result = {};
    if (url.empty()) {
        result.lastError = kHttpErrorEmptyUrl;
        return -1;
    }
    const std::optional<Method> verb = methodOf(method);
    if (!verb) {
        result.lastError = kHttpErrorBadMethod;
        return -1;
    }
    initialiseCurl();
    // CurlDeleter frees the handle on every return path below.
    const CurlHandle handle(curl_easy_init());
    if (!handle) {
        result.lastError = static_cast<int>(CURLE_FAILED_INIT);
        return -1;
    }
    CURL* curl = handle.get();
    int* lastError = &result.lastError;
    // The option needs a zero-terminated string, which a string_view does not promise.
    const std::string urlText(url);
    const std::string lengthHeader = "Content-Length:" + std::to_string(body.size());

    // The header lines go out as written; a custom Content-Length line stands
    // in for the one the library would add.
    HeaderList headers;
    // The first successful append creates the list and returns its head, later ones return that
    // same head; on a failed append the lines already added are still sent.
    for (const char* line : {lengthHeader.c_str(), kContentType, kAccept}) {
        curl_slist* grown = curl_slist_append(headers.get(), line);
        if (!grown) {
            result.lastError = static_cast<int>(CURLE_OUT_OF_MEMORY);
            break;
        }
        if (!headers)
            headers.reset(grown); // later lines keep the same head
    }

    setOption(curl, CURLOPT_URL, urlText.c_str(), lastError);
    setOption(curl, CURLOPT_PROTOCOLS_STR, "http,https", lastError);
    // A secure request stays secure across redirects.
    setOption(curl, CURLOPT_REDIR_PROTOCOLS_STR, isSecure(url) ? "https" : "http,https", lastError);
    setOption(curl, CURLOPT_FOLLOWLOCATION, 1L, lastError);
    // A redirected POST stays a POST with its body: the library would turn it
    // into a GET that still carries our Content-Length line and no body.
    setOption(curl, CURLOPT_POSTREDIR, static_cast<long>(CURL_REDIR_POST_ALL), lastError);
    setOption(curl, CURLOPT_MAXREDIRS, kMaxRedirects, lastError);
    setOption(curl, CURLOPT_USERAGENT, settings.userAgent.c_str(), lastError);
    setOption(curl, CURLOPT_NOSIGNAL, 1L, lastError); // safe on worker threads
    setOption(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connectTimeout.count()), lastError);
    setOption(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(settings.totalTimeout.count()), lastError);
    setOption(curl, CURLOPT_SSL_VERIFYPEER, settings.checkCertificate ? 1L : 0L, lastError);
    setOption(curl, CURLOPT_SSL_VERIFYHOST, settings.checkCertificate ? 2L : 0L, lastError);
    // The list must live until curl_easy_perform returns, which the local unique_ptr ensures.
    setOption(curl, CURLOPT_HTTPHEADER, headers.get(), lastError);
    if (*verb == Method::Post) {
        setOption(curl, CURLOPT_POST, 1L, lastError);
    } else if (!body.empty()) {
        // A body on a GET is unusual but sent as asked.
        setOption(curl, CURLOPT_CUSTOMREQUEST, "GET", lastError);
    }
    // The explicit size makes the body go out in full even when it holds zero bytes; the body is
    // not copied here, so it must outlive the transfer.
    if (*verb == Method::Post || !body.empty()) {
        setOption(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()), lastError);
        setOption(curl, CURLOPT_POSTFIELDS, static_cast<const void*>(body.data()), lastError);
    }
    // The user name is set only with a server, and the password only with a user name.
    if (proxy == ExplicitProxy::On && !settings.proxyServer.empty()) {
        setOption(curl, CURLOPT_PROXY, settings.proxyServer.c_str(), lastError);
        if (!settings.proxyUser.empty()) {
            setOption(curl, CURLOPT_PROXYUSERNAME, settings.proxyUser.c_str(), lastError);
            if (!settings.proxyPassword.empty())
                setOption(curl, CURLOPT_PROXYPASSWORD, settings.proxyPassword.c_str(), lastError);
        }
    }
    // Progress callbacks are off by default; NOPROGRESS 0 turns them on so checkStop is asked
    // during the transfer.
    if (stopRequested) {
        setOption(curl, CURLOPT_XFERINFOFUNCTION, checkStop, lastError);
        setOption(curl, CURLOPT_XFERINFODATA, static_cast<const void*>(&stopRequested), lastError);
        setOption(curl, CURLOPT_NOPROGRESS, 0L, lastError);
    }
    BodySink sink{output};
    setOption(curl, CURLOPT_WRITEFUNCTION, writeBody, lastError);
    setOption(curl, CURLOPT_WRITEDATA, static_cast<void*>(&sink), lastError);

    // The status stays 0 when no response arrived.
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    result.cut = sink.full;
    // A write error after the buffer filled is the cut made in writeBody, so it counts as success
    // and lastError stays untouched.
    if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && sink.full))
        return static_cast<int>(sink.written);

    result.lastError = static_cast<int>(code);
    long requestBytes = 0;
    curl_easy_getinfo(curl, CURLINFO_REQUEST_SIZE, &requestBytes);
    debugLinef("HttpRequest: %s (%d)", curl_easy_strerror(code), static_cast<int>(code));
    // No request bytes means nothing reached a server (for example a failed name look-up), so the
    // no-link text is written instead of a body, cut to the buffer's size.
    if (requestBytes == 0) {
        putNoLink(output);
        return 0;
    }
    // Sent, but the answer broke off: what came is all there is.
    return static_cast<int>(sink.written);
}

} // namespace vantorix
