#include "update_settings.h"

#include "online/update_row.h"

namespace vantorix {

namespace {

constexpr char kSection[] = "Update";
constexpr char kServerKey[] = "Server";
constexpr char kAllowedKey[] = "Allowed";
constexpr char kCheckCertificateKey[] = "CheckCertificate";

} // namespace

UpdateSettings ReadUpdateSettings(const SettingsStore& store)
{
    UpdateSettings settings;
    settings.server = store.value(kSection, kServerKey).value_or("");
    settings.allowed = store.flag(kSection, kAllowedKey).value_or(false);
    settings.checkCertificate = store.flag(kSection, kCheckCertificateKey).value_or(true);
    return settings;
}

bool StoreUpdatePermission(SettingsStore& store, bool allowed)
{
    return store.setFlag(kSection, kAllowedKey, allowed);
}

HttpSettings UpdateHttpSettings(const UpdateSettings& settings)
{
    HttpSettings http;
    http.userAgent = "Vantorix/" + std::string(BuildVersionText());
    http.checkCertificate = settings.checkCertificate;
    return http;
}

} // namespace vantorix
