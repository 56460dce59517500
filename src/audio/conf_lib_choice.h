#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "audio/audio_conf_lib.h"
#include "audio/equaliser_presets.h"
#include "profiles/profile_records.h"

namespace vantorix {

// The sound library for a headset: endpoints kept in memory for a simulated
// headset (its path starts with "sim:"), else the sound server's endpoints of
// the headset's USB identity. A simulated headset comes up as `remembered`
// and `bands` (its profile's) left it.
std::shared_ptr<AudioConfLib> MakeConfLib(std::string_view devicePath, std::uint16_t vendorId, std::uint16_t productId,
                                          const HeadsetSettings& remembered, const EqualiserCurve& bands);

} // namespace vantorix
