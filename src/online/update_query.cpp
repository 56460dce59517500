/*
 * Turns one update row into a form-encoded POST to the server's update address and the reply into
 * an UpdateResult. QueryUpdate builds the body and url, sends through HttpRequest into a buffer of
 * kUpdateAnswerBytes, maps a failed transfer to a fault through TransferFault, and hands a 2xx
 * body to ReadUpdateAnswer, which reads the JSON members and compares versions.
 */
#include "update_query.h"

#include <charconv>
#include <cstdio>
#include <vector>

#include <curl/curl.h>
#include <json/value.h>

#include "online/update_status.h"
#include "platform/folders.h"
#include "profiles/json_file.h"

namespace vantorix {

namespace {

constexpr char kQueryPath[] = "api/updates";
constexpr char kDownloadFolder[] = "UpdateData";

// An integer member is turned into its decimal text, so "version": 258 and "version": "258" give
// the same string.
std::string member(const Json::Value& answer, const char* key)
{
    const Json::Value& value = answer[key];
    if (value.isString())
        return value.asString();
    if (value.isIntegral())
        return std::to_string(value.asLargestInt());
    return {};
}

// The whole text must parse or the result is 0: hexadecimal "1A" gives 26, but "1A " or "V1" give
// 0.
int versionNumber(const std::string& text, bool hexadecimal)
{
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, hexadecimal ? 16 : 10);
    return error == std::errc() && end == text.data() + text.size() ? number : 0;
}

std::string downloadFileOf(const std::string& name)
{
    // The name comes from the server: it names a file only when it is a
    // plain file name.
    if (!IsPlainFileName(name))
        return {};
    return (std::filesystem::temp_directory_path() / kDownloadFolder / name).string();
}

// The fault of a transfer that ended in the library's error `code`.
UpdateFault TransferFault(const HttpOutcome& outcome, bool stopped)
{
    // A stop is checked first, so a transfer aborted by the stop function reads as cancelled
    // rather than by its error code.
    if (stopped)
        return UpdateFault::Cancelled;
    // A 3xx status with an unsupported-protocol error means a redirect led to a scheme that is not
    // allowed.
    const bool redirected = outcome.status >= 300 && outcome.status <= 399;
    switch (static_cast<CURLcode>(outcome.lastError)) {
    case CURLE_OPERATION_TIMEDOUT:
        return UpdateFault::TimedOut;
    case CURLE_TOO_MANY_REDIRECTS:
        return UpdateFault::RedirectLoop;
    case CURLE_UNSUPPORTED_PROTOCOL:
        return redirected ? UpdateFault::RedirectRefused : UpdateFault::Unreached;
    case CURLE_GOT_NOTHING:
        return UpdateFault::EmptyAnswer;
    default:
        return UpdateFault::Unreached;
    }
}

} // namespace

std::string UpdateQueryUrl(std::string_view server)
{
    // No server set: no address at all, so nothing is looked up either.
    if (server.empty())
        return {};
    std::string url(server);
    if (url.back() != '/')
        url += '/';
    return url + kQueryPath;
}

std::string UpdateQueryBody(const UpdateRow& row, std::string_view key)
{
    char version[24];
    // The version is written in the row's base, e.g. 255 as "ff" for a hexadecimal row.
    std::snprintf(version, sizeof version, row.hexadecimal() ? "%x" : "%d", row.currentVersion);
    return "app_key=" + std::string(key) + "&version=" + version;
}

UpdateResult ReadUpdateAnswer(const UpdateRow& row, std::string_view answer)
{
    UpdateResult result;
    const Json::Value document = parseJsonText(answer);
    if (!document.isObject()) {
        // An empty text fails to parse as an object too, so emptiness is checked here to tell the
        // two faults apart.
        result.fault = answer.empty() ? UpdateFault::EmptyAnswer : UpdateFault::BadAnswer;
        return result;
    }
    result.downloadAddress = member(document, "path");
    result.name = member(document, "name");
    result.offeredVersion = member(document, "version_name");
    const std::string version = member(document, "version");
    result.shownOfferedVersion = row.hexadecimal() ? "V" + version : result.offeredVersion;
    if (document["device_id"].isInt())
        result.deviceId = document["device_id"].asInt();
    result.versionInUse = VersionInUseText(row);
    result.downloadFile = downloadFileOf(result.name);
    // The row needs an update only when the offered version is greater; a version text that fails
    // to parse gives 0 and so reads as up to date for any positive current version.
    result.status = row.currentVersion < versionNumber(version, row.hexadecimal()) ? kRowNeedsUpdate : kRowUpToDate;
    return result;
}

UpdateResult QueryUpdate(const UpdateRow& row, std::string_view key, const UpdateServer& server,
                         const std::function<bool()>& stopRequested)
{
    std::string body = UpdateQueryBody(row, key);
    // The copy keeps the terminating zero, so the body "app_key=k&version=ff" of 20 characters is
    // sent as 21 bytes.
    const std::vector<std::uint8_t> bytes(body.c_str(), body.c_str() + body.size() + 1); // with the zero
    std::vector<char> answer(kUpdateAnswerBytes, '\0');
    HttpOutcome outcome;
    const int read = HttpRequest("POST", UpdateQueryUrl(server.address), bytes, answer, ExplicitProxy::Off,
                                 server.http, &outcome, stopRequested);
    UpdateResult result;
    result.httpStatus = outcome.status;
    // A negative count means the request was never prepared, which with an empty address is the
    // missing server.
    if (read < 0) {
        result.fault = server.address.empty() ? UpdateFault::NoServer : UpdateFault::Unreached;
    } else if (outcome.cut) {
        result.fault = UpdateFault::OversizedAnswer;
    } else if (outcome.lastError != 0) {
        result.fault = TransferFault(outcome, stopRequested && stopRequested());
    } else if (outcome.status < 200 || outcome.status > 299) {
        result.fault = UpdateFault::ServerError;
    } else {
        result = ReadUpdateAnswer(row, std::string_view(answer.data(), static_cast<std::size_t>(read)));
        // ReadUpdateAnswer builds a fresh result, so the status code is set again.
        result.httpStatus = outcome.status;
    }
    return result;
}

} // namespace vantorix
