#pragma once

// Constants and small helpers shared by the device manager's source files.

#include <chrono>

#include "devicelink/device_catalogue.h"

namespace vantorix::device_manager_detail {

using std::chrono::milliseconds;

constexpr milliseconds kAttachReadDelay{500};
constexpr milliseconds kLinkRetryDelay{3000};
constexpr milliseconds kFrameDelayCable{5};
constexpr milliseconds kFrameDelayReceiver{500};
constexpr milliseconds kFrameRetryDelay{200}; // after a frame the device did not take
constexpr milliseconds kFrameIdleDelay{250};  // slowest look at a frame that does not change
constexpr milliseconds kFrameKeepAlive{1000}; // an unchanged frame is sent again this often
constexpr milliseconds kPowerFirstDelay{50};
constexpr milliseconds kPowerRepeatDelay{5000};
constexpr milliseconds kLinkWatchFirstDelay{2000};
constexpr milliseconds kLinkWatchRepeatDelay{3000};
constexpr milliseconds kDiscoveryStopBound{1000};

// Match rows of the devices that exist before anything is plugged in.
constexpr int kInitialMouseRow = 6;
constexpr int kInitialKeyboardRow = 0;
constexpr int kSecondKeyboardRow = 2;

inline bool isWiredLinkableKind(DeviceKind kind)
{
    return kind == DeviceKind::Keyboard || kind == DeviceKind::Mouse;
}

struct KindLines {
    DeviceKind kind;
    const char* added;
    const char* removed;
    const char* lost; // role 0 only
};

constexpr KindLines kKindLines[] = {
    {DeviceKind::Keyboard, "添加一个键盘设备", "删除一个键盘设备", "键盘设备丢失"},
    {DeviceKind::KeyboardReceiver, "添加一个键盘设备", "删除一个键盘设备", "键盘设备丢失"},
    {DeviceKind::Mouse, "添加一个鼠标设备", "删除一个鼠标设备", "鼠标设备丢失"},
    {DeviceKind::MouseReceiver, "添加一个鼠标设备", "删除一个鼠标设备", "鼠标设备丢失"},
    {DeviceKind::MousePad, "添加一个鼠标垫设备", "删除一个鼠标垫设备", nullptr},
    {DeviceKind::Headset, "添加一个鼠标垫设备", "删除一个鼠标垫设备", nullptr},
};

inline const KindLines* linesFor(DeviceKind kind)
{
    for (const KindLines& lines : kKindLines)
        if (lines.kind == kind)
            return &lines;
    return nullptr;
}

inline bool isFree(const DeviceIdentity& slot)
{
    return slot.present == 0 && slot.path.empty();
}

} // namespace vantorix::device_manager_detail
