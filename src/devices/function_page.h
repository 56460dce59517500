#pragma once

#include "devicelink/device_catalogue.h"

namespace vantorix {

// Which tabs of a device page's "device_function_switch" and
// "device_key_function_switch" show a function page of the main window.
constexpr int kTabUnchanged = -1;

struct FunctionTabs {
    int functionTab = 0;
    int keyFunctionTab = 0; // kTabUnchanged: the key tab stays as it is
    bool operator==(const FunctionTabs&) const = default;
};

FunctionTabs FunctionTabsFor(int page, DeviceKind kind);

} // namespace vantorix
