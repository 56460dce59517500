#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "online/http_request.h"
#include "online/update_row.h"

namespace vantorix {

// What the server said about one row.
struct UpdateResult {
    int status = 0;              // 1: a newer version is offered, 7: not (update_status.h)
    int deviceId = 0;            // "device_id"
    std::string name;            // "name"; "NO_LINK_SERVER" when the server was not reached
    std::string versionInUse;    // VersionInUseText of the row
    std::string offeredVersion;  // "version_name"
    std::string shownOfferedVersion; // "V" + "version"; "version_name" for a decimal row
    std::string downloadAddress; // "path"
    std::string downloadFile;    // where a download of it would go; empty for a name that is no plain file name
};

struct UpdateServer {
    std::string address; // "https://host/" or "https://host"
    HttpSettings http;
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
// terminating zero byte, as the server expects. A server that was not
// reached gives a result named "NO_LINK_SERVER".
UpdateResult QueryUpdate(const UpdateRow& row, std::string_view key, const UpdateServer& server,
                         const std::function<bool()>& stopRequested = {});

} // namespace vantorix
