#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cli/device_session.h"
#include "devicelink/device_catalogue.h"
#include "devicelink/hid_backend.h"

namespace vantorix {
class DeviceManager;
}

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
    // Runs `use` with the program's device list on the program's UI thread
    // and returns its result once it has run. `use` only reads the list and
    // plans: it never waits for a device, as the window runs there. nullopt
    // when the program is closing.
    virtual std::optional<int> runOnDeviceList(const std::function<int(DeviceManager& devices)>& use) = 0;
    // As runOnDevice, for a device object runOnDeviceList saw; nullopt when
    // it is no longer one of the program's open devices.
    virtual std::optional<int> runOnDeviceObject(const CQuillonUSBDevice* device, const DeviceUse& use) = 0;

    // The program has no terminal: a question the command would ask there
    // goes back to the client (see kExitAskClient), which asks it on its own.
    // Set from the device's queue while the command's thread waits for it.
    void askClient(std::string question) { m_question = std::move(question); }
    const std::string& clientQuestion() const { return m_question; }

private:
    std::string m_question;
};

// Asks `question` (a yes/no question, before a change the user may not
// expect) where the user is: answered yes by --yes (`answeredYes`); inside
// the program (`host` set), sent back to the client, and no for now; else on
// the tool's terminal, and no when there is none.
bool AskUser(const std::string& question, bool answeredYes, DeviceHost* host);

// Which of the command line's arguments name files of the client's (indices
// into options.arguments): the client sends them as absolute paths, as the
// program's working folder is not the client's.
std::vector<std::size_t> ClientPathArguments(const CliOptions& options);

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
// thread. Nothing is read from the client beyond these strings; a file the
// command line names by a relative path is refused (the program would
// resolve it against its own working folder). A command that asked the
// client a question ends with kExitAskClient, the question in `out`, and
// what it answers when the client has no terminal in `err`.
ForwardedRun RunForwardedCli(const std::vector<std::string>& arguments, DeviceHost& host);

// Set while a forwarded command runs on the calling thread; null otherwise.
DeviceHost* CurrentDeviceHost();

// The tool's side: when the program runs and holds the devices of this kind
// (simulated or real), sends the command line to it and prints what it
// printed; nullopt when there is no program to send it to, the program
// declined it or could not run it: the tool goes on without it (and its
// device commands refuse a device the program holds). Files are sent by
// their absolute paths; a question the program sends back is asked on the
// tool's terminal and, answered yes, the command line goes again with --yes.
std::optional<int> ForwardToProgram(int argc, char** argv, bool simulated);

// Whether the running program holds this machine's devices, so that the tool
// must not open them: it runs, and it has not declined a command of this
// tool's for holding simulated devices (its demo mode leaves the real ones
// to the tool).
bool ProgramHoldsTheRealDevices();

} // namespace vantorix::cli
