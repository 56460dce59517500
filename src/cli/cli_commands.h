#pragma once

#include <memory>
#include <string>

#include "cli/cli_options.h"
#include "devicelink/hid_backend.h"

namespace vantorix::cli {

// The HID interfaces the command talks to: the simulated products with
// --simulate, the machine's hidraw nodes otherwise. nullptr and a message
// when the product list is wrong.
std::unique_ptr<HidBackend> MakeBackend(const CliOptions& options, std::string* error);

// Each returns the process exit code.
int RunList(HidBackend& backend);
int RunInfo(HidBackend& backend, const CliOptions& options);
int RunWatch(HidBackend& backend, const CliOptions& options);
int RunHidCaps(const CliOptions& options);

// One line for a failed open, with the udev hint where access was refused.
std::string DescribeOpenError(const std::string& path, HidOpenError error);

} // namespace vantorix::cli
