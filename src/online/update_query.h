#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "online/http_request.h"
#include "online/update_fault.h"
#include "online/update_row.h"

namespace vantorix {

// What the server said about one row.
struct UpdateResult {
    int status = 0;              // 1: a newer version is offered, 7: not (update_status.h)
    int deviceId = 0;            // "device_id"
    std::string name;            // "name"
    std::string versionInUse;    // VersionInUseText of the row
    std::string offeredVersion;  // "version_name"
    std::string shownOfferedVersion; // "V" + "version"; "version_name" for a decimal row
    std::string downloadAddress; // "path"
    std::string downloadFile;    // where a download of it would go; empty for a name that is no plain file name
    UpdateFault fault = UpdateFault::None; // why there is no usable answer
    long httpStatus = 0;                   // the server's status code, 0 when none came
};

struct UpdateServer {
    std::string address; // "https://host/" or "https://host"
    HttpSettings http;   // each request's own bounds
    // The whole check, every row together, ends within this.
    std::chrono::milliseconds checkBound{60000};
};

// The most an answer may be; a longer one is cut there.
inline constexpr std::size_t kUpdateAnswerBytes = 102400;

// The server's address followed by "api/updates"; empty without a server.
std::string UpdateQueryUrl(std::string_view server);

// "app_key=<key>&version=<current version, hexadecimal or decimal>".
std::string UpdateQueryBody(const UpdateRow& row, std::string_view key);

// Reads the server's answer (steps that follow a reply): the result of a
// text that is not JSON has an empty name.
UpdateResult ReadUpdateAnswer(const UpdateRow& row, std::string_view answer);

// Asks the server about one row: a form-encoded POST whose length counts a
// terminating zero byte, as the server expects. Anything but a 2xx whose body
// is a JSON object of at most kUpdateAnswerBytes is a fault: no server set,
// not reached, no answer in time, a status that is no success, an empty,
// unreadable or oversized body, too many redirects or a refused one.
UpdateResult QueryUpdate(const UpdateRow& row, std::string_view key, const UpdateServer& server,
                         const std::function<bool()>& stopRequested = {});

} // namespace vantorix
