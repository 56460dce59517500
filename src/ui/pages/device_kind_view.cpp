/*
 * Maps a device kind to the operation pages and the key behaviour that its device page offers.
 */
#include "device_kind_view.h"

namespace vantorix::ui {
namespace {

using enum FunctionPage;

constexpr DeviceKindView kKindViews[] = {
    {DeviceKind::Keyboard, pageSet({Lighting, KeyAssignment, Macros, System, Screen}), true},
    {DeviceKind::Mouse, pageSet({Lighting, KeyAssignment, Macros, System, Pointer}), false},
    {DeviceKind::MousePad, pageSet({Lighting}), false},
    {DeviceKind::Headset, pageSet({Lighting, HeadsetSound, VoiceEffects, VirtualSurround}), false},
};

constexpr DeviceKindView kOtherKind{DeviceKind{}, pageSet({Lighting}), false};

} // namespace

const DeviceKindView& DeviceKindViewFor(DeviceKind kind)
{
    // The kind is first turned into its object kind and then matched against the rows in order; no
    // match falls back to the lighting page only, with keys not picking LEDs.
    const DeviceKind object = DeviceObjectKind(kind);
    for (const DeviceKindView& row : kKindViews)
        if (row.kind == object)
            return row;
    return kOtherKind;
}

} // namespace vantorix::ui
