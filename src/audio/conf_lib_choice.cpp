/*
 * Picks the sound library for a headset by its path: an in-memory one seeded with the profile's
 * settings and curve for a "sim:" path, else one matched by USB vendor and product.
 */
#include "conf_lib_choice.h"

#include "audio/pulse_conf_lib.h"
#include "audio/simulated_conf_lib.h"

namespace vantorix {

std::shared_ptr<AudioConfLib> MakeConfLib(std::string_view devicePath, std::uint16_t vendorId, std::uint16_t productId,
                                          const HeadsetSettings& remembered, const EqualiserCurve& bands)
{
    if (devicePath.starts_with("sim:")) {
        auto simulated = std::make_shared<SimulatedConfLib>();
        simulated->remember(remembered, bands);
        return simulated;
    }
    return std::make_shared<PulseConfLib>(EndpointMatch{vendorId, productId, {}, {}});
}

} // namespace vantorix
