#pragma once

#include "devicelink/device_catalogue.h"

namespace vantorix {

// The function pages of a device page, numbered as its operation tabs are
// (tab k shows page k).
enum class FunctionPage : int {
    Lighting = 1,
    KeyAssignment = 2,
    Macros = 3,
    System = 4,
    Pointer = 5,
    HeadsetSound = 6,
    VoiceEffects = 7,
    VirtualSurround = 8,
    Screen = 9,
};
constexpr int kFunctionPageCount = 9;

// The page a device page opens on: the first tab, which every kind has.
constexpr FunctionPage kFirstFunctionPage = FunctionPage::Lighting;

// Which tabs of a device page's "device_function_switch" and
// "device_key_function_switch" show a function page of the main window.
constexpr int kTabUnchanged = -1;

struct FunctionTabs {
    int functionTab = 0;
    int keyFunctionTab = 0; // kTabUnchanged: the key tab stays as it is
    bool operator==(const FunctionTabs&) const = default;
};

FunctionTabs FunctionTabsFor(FunctionPage page, DeviceKind kind);

} // namespace vantorix
