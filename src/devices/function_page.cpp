#include "function_page.h"

namespace vantorix {

FunctionTabs FunctionTabsFor(int page, DeviceKind kind)
{
    // Page 4 is the recoil page of keyboards and mice; elsewhere it shows
    // what page 7 shows.
    if (page == 4 && kind != DeviceKind::Keyboard && kind != DeviceKind::Mouse)
        page = 7;
    switch (page) {
    case 3:
    case 8:
        return {1, kTabUnchanged};
    case 5:
        return {2, kTabUnchanged};
    case 9:
        return {4, kTabUnchanged};
    case 4:
        return {3, kTabUnchanged};
    case 2:
    case 6:
        return {0, 1};
    case 7:
        return {0, 2};
    default:
        return {0, 0};
    }
}

} // namespace vantorix
