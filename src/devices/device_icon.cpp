/*
 * Maps a device kind and variant to an image set under common/device_ico/ and a name text key,
 * searching a fixed table in order; a pair with no row gets the unknown set.
 */
#include "device_icon.h"

namespace vantorix {
namespace {

constexpr const char* kIconFolder = "common/device_ico/";

struct IconRow {
    DeviceKind kind;
    int variant; // -1: any
    const char* set;
};

constexpr IconRow kIcons[] = {
    {DeviceKind::Keyboard, -1, "kb_device"},
    {DeviceKind::Mouse, -1, "ms_device"},
    {DeviceKind::MousePad, 0, "hard_mp_device"},
    {DeviceKind::MousePad, 1, "soft_mp_device"},
    {DeviceKind::HeadsetAlt, -1, "hd_device"},
    {DeviceKind::Headset, -1, "hd_device"},
    {DeviceKind::Hub, -1, "hub_device"},
};
constexpr const char* kUnknownSet = "unknow_device";

} // namespace

DeviceIcon DeviceIconFor(DeviceKind kind, int variant)
{
    const char* set = kUnknownSet;
    // The first matching row wins, so a row with variant -1 would hide later rows of its kind.
    for (const IconRow& row : kIcons) {
        if (row.kind == kind && (row.variant < 0 || row.variant == variant)) {
            set = row.set;
            break;
        }
    }
    // Mouse, any variant, gives "ms_device" and "ms_device_name_text".
    return {set, std::string(set) + "_name_text"};
}

// "ms_device" gives "common/device_ico/ms_device_normal.png".
std::string DeviceIcon::normalImage() const { return kIconFolder + setName + "_normal.png"; }
std::string DeviceIcon::selectedImage() const { return kIconFolder + setName + "_selected.png"; }
std::string DeviceIcon::synchroNormalImage() const { return kIconFolder + setName + "_synchro_normal.png"; }
std::string DeviceIcon::synchroSelectedImage() const { return kIconFolder + setName + "_synchro_selected.png"; }

} // namespace vantorix
