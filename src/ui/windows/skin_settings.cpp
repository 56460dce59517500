/*
 * Keeps the user's background choice in an ini file through SettingsStore, opening a store for
 * each call. A picture or a reset writes FLAGS and IMAGE and clears COLOR; a colour writes only
 * COLOR. stored() therefore lets a non-empty, readable COLOR win over FLAGS.
 */
#include "skin_settings.h"

#include <charconv>
#include <cstdio>

#include "platform/folders.h"
#include "platform/settings_store.h"

namespace vantorix::ui {
namespace {

constexpr char kFlagsKey[] = "FLAGS";
constexpr char kImageKey[] = "IMAGE";
constexpr char kColorKey[] = "COLOR";

// Accepts "#" and exactly eight hex digits: "#FF112233" gives 0xFF112233, while "#112233" or
// "#FF11223G" give nothing.
std::optional<uint32_t> parseColor(std::string_view text)
{
    if (text.size() != 9 || text.front() != '#')
        return std::nullopt;
    uint32_t argb = 0;
    const auto [end, error] = std::from_chars(text.data() + 1, text.data() + text.size(), argb, 16);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return argb;
}

} // namespace

SkinSettingsFile SkinSettingsFile::user()
{
    return SkinSettingsFile(UserDataFolder() / kFileName);
}

SkinChangedParam SkinSettingsFile::defaultBackground()
{
    return {0, 0, kDefaultImage};
}

bool SkinSettingsFile::storePicture(std::string_view flag, const std::string& image)
{
    SettingsStore store(m_file);
    // A picture replaces a colour chosen before.
    return store.setValue(kSection, kFlagsKey, flag) && store.setValue(kSection, kImageKey, image) &&
           store.setValue(kSection, kColorKey, "");
}

bool SkinSettingsFile::storeImage(const std::string& image)
{
    return storePicture("1", image);
}

bool SkinSettingsFile::storeReset()
{
    return storePicture("0", kDefaultImage);
}

bool SkinSettingsFile::storeColor(uint32_t argb)
{
    char text[10];
    // Ten bytes hold "#", eight digits and the terminating NUL.
    std::snprintf(text, sizeof text, "#%08X", static_cast<unsigned>(argb));
    return SettingsStore(m_file).setValue(kSection, kColorKey, text);
}

std::optional<SkinChangedParam> SkinSettingsFile::stored() const
{
    const SettingsStore store(m_file);
    if (const auto color = store.value(kSection, kColorKey); color && !color->empty())
        if (const auto argb = parseColor(*color))
            return SkinChangedParam{1, *argb, {}};
    const auto flags = store.value(kSection, kFlagsKey);
    // "0" means a reset, whatever IMAGE still holds; any other FLAGS value, or an empty IMAGE,
    // yields nothing.
    if (flags == "0")
        return defaultBackground();
    const auto image = store.value(kSection, kImageKey);
    if (flags == "1" && image && !image->empty())
        return SkinChangedParam{0, 0, *image};
    return std::nullopt;
}

} // namespace vantorix::ui
