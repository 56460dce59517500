/*
 * Reads and writes the colour dialog's section of a user JSON file. The section holds preset
 * colours with their selected index, and custom colour slots with user data and a target index.
 * When the user copy yields nothing, the default file is used instead. Colours are stored as eight
 * hex digits of a 32-bit value, and a save replaces only the entries it is given. The file also
 * converts colour text and the text of the channel edit box.
 */
#include "colour_options.h"

#include <utility>

#include <json/value.h>

#include "profiles/json_file.h"
#include "profiles/json_get.h"
#include "profiles/user_json_file.h"

namespace vantorix {
namespace {

constexpr char kSection[] = "coloroptioninfo";
constexpr char kPresets[] = "palletDialogcoloroption";
constexpr char kPresetIndex[] = "palletDialogcoloroption_selectitem";
constexpr char kSlots[] = "palletDialogcollectcoloroption";
constexpr char kSlotTarget[] = "palletDialogcollectcoloroption_selectitem";
constexpr char kColour[] = "color";
constexpr char kUserData[] = "UserData";

constexpr std::size_t kColourDigits = 8;
constexpr std::uint8_t kChannelMax = 255;

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Replaces one half of the user's file and writes it. A file that cannot be
// read and could not be set aside either is left alone.
template <class Fill>
bool saveSection(const std::filesystem::path& path, Fill fill)
{
    std::optional<Json::Value> document = readUserJsonFile(path);
    if (!document)
        return false;
    // The section is created if it is absent. Fill changes only what it names, so the rest of the
    // file and untouched entries are written back unchanged.
    fill(jsonSlot(*document, kSection));
    return writejsonFile(path, *document);
}

} // namespace

ColourOptionFile::ColourOptionFile(std::filesystem::path userFolder, std::filesystem::path defaultFolder)
    : m_userFolder(std::move(userFolder)), m_defaultFolder(std::move(defaultFolder))
{
}

ColourOptionFile::Loaded ColourOptionFile::load() const
{
    std::optional<Json::Value> document = readUserJsonFile(userPath());
    // An empty file or an unreadable one falls back to the default copy. Only the empty case also
    // writes that copy to the user path.
    if (!document || document->isNull()) {
        const Json::Value copy = readjsonFile(defaultPath());
        // The user's unreadable file stayed where it was: it is not written over.
        if (document && !copy.isNull())
            writejsonFile(userPath(), copy);
        document = copy;
    }
    Loaded loaded;
    const Json::Value& section = jsonMember(*document, kSection);
    // A missing or non-integer index leaves the Loaded default in place.
    if (const std::optional<int> index = jsonIntOf(jsonMember(section, kPresetIndex)))
        loaded.presetIndex = *index;
    const Json::Value& slotList = jsonMember(section, kSlots);
    for (int n = 0; n < kSlotCount; ++n) {
        const Json::Value& entry = jsonElement(slotList, static_cast<Json::ArrayIndex>(n));
        const Json::Value& colour = jsonMember(entry, kColour);
        // Slots without a colour string keep their default, so a short array or one with gaps
        // still loads.
        if (!colour.isString())
            continue;
        loaded.customSlots[n] = Slot{colourOfText(colour.asString()), jsonText(entry, kUserData)};
    }
    // Only whether a target index exists is kept, not its value.
    loaded.hasSlotTarget = jsonIntOf(jsonMember(section, kSlotTarget)).has_value();
    return loaded;
}

bool ColourOptionFile::savePresets(std::span<const std::optional<std::uint32_t>> colours, int presetIndex) const
{
    return saveSection(userPath(), [&](Json::Value& section) {
        Json::Value& presets = jsonSlot(section, kPresets);
        for (std::size_t n = 0; n < colours.size(); ++n)
            if (colours[n])
                jsonSlot(jsonSlot(presets, static_cast<Json::ArrayIndex>(n)), kColour) = colourText(*colours[n]);
        jsonSlot(section, kPresetIndex) = presetIndex;
    });
}

bool ColourOptionFile::saveSlots(std::span<const std::optional<Slot>> entries, int targetIndex) const
{
    return saveSection(userPath(), [&](Json::Value& section) {
        Json::Value& list = jsonSlot(section, kSlots);
        for (std::size_t n = 0; n < entries.size(); ++n) {
            if (!entries[n])
                continue;
            Json::Value& entry = jsonSlot(list, static_cast<Json::ArrayIndex>(n));
            jsonSlot(entry, kColour) = colourText(entries[n]->colour);
            jsonSlot(entry, kUserData) = entries[n]->userData;
        }
        jsonSlot(section, kSlotTarget) = targetIndex;
    });
}

std::string colourText(std::uint32_t argb)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text(kColourDigits, '0');
    for (std::size_t i = 0; i < kColourDigits; ++i)
        text[kColourDigits - 1 - i] = kDigits[(argb >> (4 * i)) & 0xF];
    return text;
}

std::uint32_t colourOfText(std::string_view text)
{
    std::uint32_t value = 0;
    // Reads at most eight digits and stops at the first non-hex character. So "1A2G" gives 0x1A2,
    // and an empty text gives 0.
    for (std::size_t i = 0; i < text.size() && i < kColourDigits; ++i) {
        const int digit = hexDigit(text[i]);
        if (digit < 0)
            break;
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return value;
}

ChannelEdit readChannelEdit(std::string_view text)
{
    // An empty box reads as 0, and "0" is handed back as the text to show.
    if (text.empty())
        return {0, std::string("0")};
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        // Past the top the digits no longer matter: the value is the top.
        value = value * 10 + (c - '0');
        // For example, "300" goes 3, then 30, then 300, which is over 255, so 255 and its text are
        // returned. "25x" stops at the x and gives 25 with no replacement text.
        if (value > kChannelMax)
            return {kChannelMax, std::to_string(kChannelMax)};
    }
    return {static_cast<std::uint8_t>(value), std::nullopt};
}

} // namespace vantorix
