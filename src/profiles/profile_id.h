#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace vantorix {

// A new identifier for a profile, macro or lighting file: the local time as
// "%d_%02d_%02d_%02d_%02d_%02d_%03d" (year, month, day, hour, minute,
// second, millisecond). It never names an existing entry of `folder` (any
// file whose name is the identifier or starts with it and a dot) and never
// repeats one made earlier by this process: when taken, the time is moved on
// by one millisecond until it is free. An empty folder skips the folder check.
std::string MakeProfileId(const std::filesystem::path& folder);

// The same at a given moment; for tests.
std::string MakeProfileId(const std::filesystem::path& folder, std::chrono::system_clock::time_point now);

// The identifier text of a moment, without any collision check.
std::string formatProfileId(std::chrono::system_clock::time_point moment);

} // namespace vantorix
