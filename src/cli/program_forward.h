#pragma once

#include <string>
#include <vector>

#include "cli/device_session.h"
#include "devicelink/device_catalogue.h"
#include "devicelink/hid_backend.h"

namespace vantorix::cli {

// What the running program lends a command it runs for a client: its own
// interfaces and its own device objects, so that one process alone talks to
// each device.
class DeviceHost {
public:
    virtual ~DeviceHost() = default;

    // The interfaces the program's device list sees (for finding the device
    // a command names, and for `list`).
    virtual HidBackend& backend() = 0;
    // The program runs on simulated devices (its demo mode).
    virtual bool simulated() const = 0;
    // Runs `use` on the program's device object known by `owner` (vendor,
    // product and interface number of its cable identity) on that device's
    // own work queue and returns its result once it has run. Never called on
    // the program's UI thread. nullopt when the program has no such device
    // that is open, or the device went before `use` could run.
    virtual std::optional<int> runOnDevice(const DeviceIdentity& owner, const DeviceUse& use) = 0;
};

// The commands the program runs for a client. Others that reach a device are
// refused while the program runs, as the program holds the devices.
bool IsForwardedCommand(std::string_view name);

// A command line run by the program for a client: its exit code and what it
// printed, or declined: the client asks for simulated devices and the program
// holds the real ones, or the other way round, so the client runs it itself.
struct ForwardedRun {
    bool declined = false;
    int exitCode = 1;
    std::string out;
    std::string err;
};

// The program's side: runs `arguments` (the client's command line without
// the tool's own name) through the same parser and command table as the
// tool, against `host`'s devices. Blocks until done; call it off the UI
// thread. Nothing is read from the client beyond these strings.
ForwardedRun RunForwardedCli(const std::vector<std::string>& arguments, DeviceHost& host);

// Set while a forwarded command runs on the calling thread; null otherwise.
DeviceHost* CurrentDeviceHost();

// The tool's side: when the program runs and holds the devices of this kind
// (simulated or real), sends the command line to it and prints what it
// printed; nullopt when there is no program to send it to, the program
// declined it or could not run it: the tool goes on without it (and its
// device commands refuse a device the program holds).
std::optional<int> ForwardToProgram(int argc, char** argv, bool simulated);

} // namespace vantorix::cli
