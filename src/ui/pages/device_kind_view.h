#pragma once

#include <initializer_list>

#include "devicelink/device_catalogue.h"
#include "devices/function_page.h"

namespace vantorix::ui {

// What a device page shows for a kind besides its catalogue rows (the page
// layout file) and its list icon (DeviceIconFor). A new kind adds one row.
struct DeviceKindView {
    DeviceKind kind;
    unsigned offeredPages; // bit k: operation tab k shows; the others are hidden
    bool keysPickLeds;     // a key clicked on the lighting page selects its LED

    bool offers(FunctionPage page) const { return (offeredPages >> static_cast<int>(page)) & 1u; }
};

constexpr unsigned pageSet(std::initializer_list<FunctionPage> pages)
{
    unsigned set = 0;
    for (FunctionPage page : pages)
        set |= 1u << static_cast<int>(page);
    return set;
}

// The row of a kind (of the device behind a receiver kind); a page of a kind
// without a row offers only the lighting page.
const DeviceKindView& DeviceKindViewFor(DeviceKind kind);

} // namespace vantorix::ui
