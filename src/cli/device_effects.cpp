/*
 * Builds the effect list a lighting command works with, from whichever of three device kinds the
 * device is, and formats the visible effect indices as ranges for messages. Built-in effects keep
 * their indices, hidden ones included; user effects follow them.
 */
#include "cli/device_effects.h"

#include "devices/accessory_device.h"
#include "devices/quillon_keyboard_device.h"
#include "devices/quillon_mouse_device.h"
#include "profiles/light_names.h"

namespace vantorix::cli {

namespace {

// Built-in effects come first, in their list order, with their own visibility; user effects are
// appended and always visible. modeCodes covers the built-ins only, so with user effects it is
// shorter than names.
DeviceEffects listOf(const std::vector<BuiltinEffect>& builtin, const std::vector<std::string>& user)
{
    DeviceEffects effects;
    for (const BuiltinEffect& effect : builtin) {
        effects.names.push_back(effect.name);
        effects.visible.push_back(effect.visible);
    }
    for (int code : modeCodes(builtin))
        effects.modeCodes.push_back(static_cast<std::uint8_t>(code));
    for (const std::string& name : user) {
        effects.names.push_back(name);
        effects.visible.push_back(true);
    }
    return effects;
}

} // namespace

// Tries the keyboard, mouse and accessory classes in that order; any other device gets empty
// lists.
DeviceEffects EffectsOf(const CQuillonUSBDevice& device)
{
    if (const auto* keyboard = dynamic_cast<const CQuillonKeyboardDevice*>(&device))
        return listOf(keyboard->builtinEffectList(), keyboard->userEffectNameList());
    if (const auto* mouse = dynamic_cast<const CQuillonMouseDevice*>(&device))
        return listOf(mouse->builtinEffects(), mouse->userEffectNames());
    if (const auto* accessory = dynamic_cast<const AccessoryDevice*>(&device))
        return listOf(accessory->nameLists().builtinEffects, accessory->nameLists().userEffectNames);
    return {};
}

// Groups consecutive visible indices. Visibility {1, 1, 0, 1, 1, 1} gives "0-1, 3-5"; a single
// visible index stands alone, as "2". All-hidden or empty lists give "".
std::string ShownEffectRanges(const DeviceEffects& effects)
{
    std::string text;
    const std::size_t count = effects.visible.size();
    for (std::size_t first = 0; first < count;) {
        if (!effects.visible[first]) {
            ++first;
            continue;
        }
        std::size_t last = first;
        // Extends the run while the next index is also visible, stopping at the end of the list.
        while (last + 1 < count && effects.visible[last + 1])
            ++last;
        if (!text.empty())
            text += ", ";
        text += std::to_string(first);
        if (last > first)
            text += "-" + std::to_string(last);
        first = last + 1;
    }
    return text;
}

} // namespace vantorix::cli
