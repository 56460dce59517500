#pragma once

#include <string>

#include "online/http_request.h"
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
};

UpdateSettings ReadUpdateSettings(const SettingsStore& store);
// False when the settings file could not be written.
bool StoreUpdatePermission(SettingsStore& store, bool allowed);

// The HTTP settings of an update query.
HttpSettings UpdateHttpSettings(const UpdateSettings& settings);

} // namespace vantorix
