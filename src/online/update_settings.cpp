/*
 * Reads and writes the "Update" section of the settings store and turns the result into what the
 * HTTP query uses. ReadUpdateSettings starts from the struct's defaults and replaces each one only
 * when the store holds a usable value. UpdateHttpSettings and UpdateServerOf build on the result,
 * and IsWebAddress checks a server address before it is used.
 */
#include "update_settings.h"

#include <charconv>

#include "online/update_row.h"

namespace vantorix {

namespace {

constexpr char kSection[] = "Update";
constexpr char kServerKey[] = "Server";
constexpr char kAllowedKey[] = "Allowed";
constexpr char kCheckCertificateKey[] = "CheckCertificate";
constexpr char kTimeLimitKey[] = "TimeLimitMs";
constexpr char kConnectLimitKey[] = "ConnectLimitMs";

// A positive number of milliseconds, or `fallback`.
std::chrono::milliseconds bound(const SettingsStore& store, const char* key, std::chrono::milliseconds fallback)
{
    // A missing key falls back without any parsing.
    const std::optional<std::string> text = store.value(kSection, key);
    if (!text)
        return fallback;
    long long number = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), number);
    // from_chars accepts a leading minus sign, so "-5" parses, and the <= 0 test then rejects it.
    // Trailing text such as "15s" fails the end check. Example: "1500" gives 1500 ms, while "0" or
    // "" keeps the fallback.
    if (error != std::errc() || end != text->data() + text->size() || number <= 0)
        return fallback;
    return std::chrono::milliseconds(number);
}

bool startsWith(std::string_view text, std::string_view start)
{
    // substr clamps to the text's length, so a text shorter than `start` compares unequal instead
    // of throwing.
    return text.substr(0, start.size()) == start;
}

} // namespace

UpdateSettings ReadUpdateSettings(const SettingsStore& store)
{
    UpdateSettings settings;
    settings.server = store.value(kSection, kServerKey).value_or("");
    // An absent flag counts as not allowed, while an absent certificate flag keeps checking on.
    settings.allowed = store.flag(kSection, kAllowedKey).value_or(false);
    settings.checkCertificate = store.flag(kSection, kCheckCertificateKey).value_or(true);
    settings.checkBound = bound(store, kTimeLimitKey, settings.checkBound);
    settings.connectBound = bound(store, kConnectLimitKey, settings.connectBound);
    return settings;
}

bool StoreUpdatePermission(SettingsStore& store, bool allowed)
{
    return store.setFlag(kSection, kAllowedKey, allowed);
}

bool StoreUpdateServer(SettingsStore& store, const std::string& server)
{
    return store.setValue(kSection, kServerKey, server);
}

bool IsWebAddress(std::string_view server)
{
    for (const std::string_view scheme : {"http://", "https://"}) {
        if (!startsWith(server, scheme))
            continue;
        const std::string_view rest = server.substr(scheme.size());
        return !rest.empty() && rest.front() != '/' &&
               rest.find_first_of(" \t\r\n") == std::string_view::npos;
    }
    return false;
}

HttpSettings UpdateHttpSettings(const UpdateSettings& settings)
{
    HttpSettings http;
    http.userAgent = "Vantorix/" + std::string(BuildVersionText());
    http.checkCertificate = settings.checkCertificate;
    http.connectTimeout = settings.connectBound;
    // The whole-check bound doubles as the HTTP total timeout, and UpdateServerOf passes it again
    // as the server's own bound.
    http.totalTimeout = settings.checkBound;
    return http;
}

UpdateServer UpdateServerOf(const UpdateSettings& settings, const std::string& address)
{
    return {address, UpdateHttpSettings(settings), settings.checkBound};
}

} // namespace vantorix
