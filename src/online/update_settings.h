#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "online/http_request.h"
#include "online/update_query.h"
#include "platform/settings_store.h"

namespace vantorix {

// Where and how the update check asks, and whether it may. Kept in the
// settings store, section "Update".
struct UpdateSettings {
    // The server's address ("https://host/"); the queries go to its
    // "api/updates". Empty: no server is set and nothing is asked.
    std::string server;
    // The user has allowed the program to contact the server. Until then
    // nothing is sent.
    bool allowed = false;
    // Off only for a server with a self-signed certificate the user trusts.
    bool checkCertificate = true;
    // How long the whole check may take ("TimeLimitMs"), and connecting to
    // the server for one row ("ConnectLimitMs").
    std::chrono::milliseconds checkBound{60000};
    std::chrono::milliseconds connectBound{10000};
};

UpdateSettings ReadUpdateSettings(const SettingsStore& store);
// False when the settings file could not be written.
bool StoreUpdatePermission(SettingsStore& store, bool allowed);
// False when the settings file could not be written.
bool StoreUpdateServer(SettingsStore& store, const std::string& server);
// Whether `server` is a web address: http:// or https://
// followed by a host.
bool IsWebAddress(std::string_view server);

// The HTTP settings of an update query.
HttpSettings UpdateHttpSettings(const UpdateSettings& settings);
// The server to ask at `address`, with the settings' bounds.
UpdateServer UpdateServerOf(const UpdateSettings& settings, const std::string& address);

} // namespace vantorix
