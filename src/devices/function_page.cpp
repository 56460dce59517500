#include "function_page.h"

namespace vantorix {

FunctionTabs FunctionTabsFor(FunctionPage page, DeviceKind kind)
{
    // The system page holds the recoil settings of keyboards and mice;
    // elsewhere it shows what the voice effects page shows.
    if (page == FunctionPage::System && kind != DeviceKind::Keyboard && kind != DeviceKind::Mouse)
        page = FunctionPage::VoiceEffects;
    switch (page) {
    case FunctionPage::Macros:
    case FunctionPage::VirtualSurround:
        return {1, kTabUnchanged};
    case FunctionPage::Pointer:
        return {2, kTabUnchanged};
    case FunctionPage::Screen:
        return {4, kTabUnchanged};
    case FunctionPage::System:
        return {3, kTabUnchanged};
    case FunctionPage::KeyAssignment:
    case FunctionPage::HeadsetSound:
        return {0, 1};
    case FunctionPage::VoiceEffects:
        return {0, 2};
    default:
        return {0, 0};
    }
}

} // namespace vantorix
