#pragma once

#include <string>

#include "devicelink/device_catalogue.h"

namespace vantorix {

// The image set and name text of a device list item, chosen by kind and variant.
struct DeviceIcon {
    std::string setName;  // e.g. "kb_device"
    std::string nameTextKey; // e.g. "kb_device_name_text"

    // "common/device_ico/<set>_normal.png" and its three siblings.
    std::string normalImage() const;
    std::string selectedImage() const;
    std::string synchroNormalImage() const;
    std::string synchroSelectedImage() const;
};

DeviceIcon DeviceIconFor(DeviceKind kind, int variant);

} // namespace vantorix
