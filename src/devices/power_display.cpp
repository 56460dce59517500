#include "power_display.h"

namespace vantorix {
namespace {

struct PowerStateRow {
    const char* image;
    const char* name;
};

// Indexed by status byte 1.
constexpr PowerStateRow kPowerStates[] = {
    {"file='power/powered.png'", "charged"},
    {"file='power/powering.png'", "charging"},
    {"file='power/power.png'", "on battery"},
};

struct PhoneRow {
    const char* textKey;
    const char* image;
    const char* name;
};

// Indexed by status byte 5; the last row stands for every other value.
constexpr PhoneRow kPhones[] = {
    {"Phone_type_no_device", "file='power/Phone_type_no_device.png'", "none"},
    {"Phone_type_iphone", "file='power/Phone_type_iphone.png'", "iphone"},
    {"Phone_type_samsung", "file='power/Phone_type_samsung.png'", "samsung"},
    {"Phone_type_other", "file='power/Phone_type_other.png'", "other"},
};

const PhoneRow& phoneRow(std::uint8_t phone)
{
    return phone >= 1 && phone <= 3 ? kPhones[phone] : kPhones[0];
}

} // namespace

PowerDisplay MakePowerDisplay(const PowerStatusBytes& status, bool wirelessCapable, bool isMousePad)
{
    PowerDisplay display;
    // A device on its receiver runs on its battery, whatever its page row
    // says (a keyboard reached through its receiver reports one too).
    display.layoutVisible = wirelessCapable || status[kStatusOnReceiver] == 1;
    display.progressValue = 100 - status[kStatusBattery];
    display.valueText = std::to_string(status[kStatusBattery]) + "%";
    const std::uint8_t state = status[kStatusPowerState];
    if (state < std::size(kPowerStates))
        display.statusImage = kPowerStates[state].image;
    display.wirelessLogoVisible = status[kStatusOnReceiver] == 1;
    if (isMousePad) {
        const PhoneRow& phone = phoneRow(status[kStatusPhone]);
        display.phoneTextKey = phone.textKey;
        display.phoneImage = phone.image;
    }
    return display;
}

const char* PowerStateName(std::uint8_t state)
{
    return state < std::size(kPowerStates) ? kPowerStates[state].name : "unknown";
}

const char* PhoneTypeName(std::uint8_t phone)
{
    return phoneRow(phone).name;
}

} // namespace vantorix
