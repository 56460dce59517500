#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "lighting/lighting_tables.h"
#include "platform/stop_event.h"
#include "sdkserver/sdk_packet.h"

namespace vantorix::sdk {

// Clients are told apart by a number the server gives each connection.
using ClientId = int;

// What the lighting-client server drives: the controllers it lists and the
// LEDs it sets. Called on the server's thread.
class LightingControllers {
public:
    virtual ~LightingControllers() = default;

    struct Entry {
        int key = 0; // stays with its controller while the program runs
        ControllerDescription description;
    };
    // The controllers now, in the order clients number them; nothing when
    // the list could not be had before `stop` was set.
    virtual std::optional<std::vector<Entry>> list(const StopEvent& stop) = 0;

    // Client `client` takes controller `key` over from the program's own
    // lighting (a repeated call changes nothing).
    virtual void takeOver(int key, ClientId client) = 0;
    // LEDs first .. first + colours.size() - 1 of controller `key` take the
    // colours; the caller has checked the range against the description.
    // Takes the controller over first.
    virtual void setLeds(int key, std::size_t first, std::span<const Rgb> colours, ClientId client) = 0;
    // The client is gone: a controller that no client drives any more goes
    // back to the program's own lighting.
    virtual void release(ClientId client) = 0;
};

} // namespace vantorix::sdk
