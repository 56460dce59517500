#include "macro_file.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "profiles/json_file.h"
#include "profiles/json_get.h"
#include "profiles/profile_paths.h"
#include "profiles/user_json_file.h"

namespace vantorix {

namespace {

constexpr std::uint8_t kTypeMask = 0x7F; // the device keeps 7 bits; the eighth marks a press

// Files written by the program hold the delay as text; other tools wrote
// numbers. A delay beyond the 16-bit field is held at its largest value
// rather than cut to its low bits, which would make a long pause a short one.
std::uint16_t delayOf(const Json::Value& value)
{
    long long delay = 0;
    if (value.isString()) {
        const std::string text = value.asString();
        const char* first = text.data();
        while (first != text.data() + text.size() && *first == ' ')
            ++first;
        std::from_chars(first, text.data() + text.size(), delay);
    } else if (const std::optional<int> number = jsonIntOf(value)) {
        delay = *number;
    }
    return static_cast<std::uint16_t>(std::clamp<long long>(delay, 0, kMaxMacroDelay));
}

} // namespace

MacroEvent MacroEventOf(const Json::Value& event)
{
    MacroEvent result;
    result.delay = delayOf(jsonMember(event, "Delay"));
    result.type = static_cast<std::uint8_t>(jsonInt(event, "Type") & kTypeMask);
    result.action = jsonText(event, "Action") == "down" ? KeyAction::Down : KeyAction::Up;
    // A button or distance beyond its byte is held at the largest, not cut
    // to its low bits (300 would move 44).
    result.button = static_cast<std::uint8_t>(std::clamp(jsonInt(event, "Button"), 0, 0xFF));
    return result;
}

std::optional<MacroEvents> ReadMacroEvents(const std::filesystem::path& folder, std::string_view guid)
{
    const std::filesystem::path file = fileInFolder(folder, guid, kMacroExtension);
    if (file.empty())
        return std::nullopt;
    // A broken file is set aside, not read as an empty macro that a later
    // save would write over.
    const Json::Value document = readUserJsonFile(file).value_or(Json::Value());
    const Json::Value& events = jsonMember(document, "Events");
    MacroEvents result;
    for (Json::ArrayIndex i = 0; i < jsonSize(events); ++i)
        result.push_back(MacroEventOf(jsonElement(events, i)));
    return result;
}

} // namespace vantorix
