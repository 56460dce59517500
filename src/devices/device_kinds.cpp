/*
 * Holds one row per device object kind: its constructor, pace, LED animator setting,
 * cable/receiver and phone flags, and debug lines. FindDeviceKind folds a receiver kind into the
 * kind behind it and then scans the rows in order.
 */
#include "device_kinds.h"

#include "devices/quillon_keyboard_device.h"
#include "devices/quillon_mouse_device.h"
#include "devices/quillon_mousepad_device.h"
#include "devices/quillon_za6533_device.h"

namespace vantorix {
namespace {

// Builds any kind whose constructor takes only the services; the page row is ignored.
template <typename Kind>
DevicePtr create(const DeviceServices& services, const DeviceXmlRow&)
{
    return MakeDevice<Kind>(services);
}

// The mouse is the one kind built with a value from its page row, its initial value.
DevicePtr createMouse(const DeviceServices& services, const DeviceXmlRow& page)
{
    return MakeDevice<CQuillonMouseDevice>(services, page.mouseInitialValue);
}

constexpr DeviceKindEntry kDeviceKinds[] = {
    {DeviceKind::Keyboard, &create<CQuillonKeyboardDevice>, KindPace::Quick, PerLedAnimators::Off, true, false,
     {"添加一个键盘设备", "删除一个键盘设备", "键盘设备丢失"}},
    {DeviceKind::Mouse, &createMouse, KindPace::Quick, PerLedAnimators::Off, true, false,
     {"添加一个鼠标设备", "删除一个鼠标设备", "鼠标设备丢失"}},
    {DeviceKind::MousePad, &create<CQuillonMousePadDevice>, KindPace::Slow, PerLedAnimators::EveryPass, false, true,
     {"添加一个鼠标垫设备", "删除一个鼠标垫设备", nullptr}},
    {DeviceKind::Headset, &create<CQuillonZA6533Device>, KindPace::Slow, PerLedAnimators::EveryPass, false, false,
     {"添加一个鼠标垫设备", "删除一个鼠标垫设备", nullptr}},
};

} // namespace

const DeviceKindEntry* FindDeviceKind(DeviceKind kind)
{
    // The receiver kind is mapped first, so a receiver and the device behind it share one row. A
    // kind with no row gives nullptr.
    const DeviceKind object = DeviceObjectKind(kind);
    for (const DeviceKindEntry& entry : kDeviceKinds)
        if (entry.kind == object)
            return &entry;
    return nullptr;
}

} // namespace vantorix
