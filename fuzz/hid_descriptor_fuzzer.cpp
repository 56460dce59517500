// Report descriptors come from any device plugged in: the parser must refuse
// what it cannot take, never read beyond the bytes or loop on them.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "devicelink/hid_descriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string error;
    (void)vantorix::ParseReportDescriptor(std::span(data, size), &error);
    return 0;
}
