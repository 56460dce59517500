#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vantorix {

// Numbers read from an interface path such as
// "/dev/hidraw3#vid_320f&pid_5055&mi_01&col04": the tag is found in any
// letter case, the hexadecimal digits after it are read, 0 when absent.
std::uint16_t VendorIdFromPath(std::string_view path);   // "vid_"
std::uint16_t ProductIdFromPath(std::string_view path);  // "pid_"
std::uint16_t InterfaceFromPath(std::string_view path);  // "&mi_"
std::uint16_t CollectionFromPath(std::string_view path); // "&col"

// The tags every backend appends to its node name so that the readers above
// work on any path: "#vid_320f&pid_5055&mi_01", then "&col04" when
// `collection` is not 0. Lower-case hexadecimal, zero-padded.
std::string InterfacePathTags(std::uint16_t vendorId, std::uint16_t productId, std::uint16_t interfaceNumber,
                              std::uint16_t collection);

} // namespace vantorix
