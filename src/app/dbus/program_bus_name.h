#pragma once

namespace vantorix::app {

// The program's name on the session bus ("org.vantorix.Vantorix").
//
// A start first asks whether a running program owns the name and, if so,
// wakes it with "Activate" and ends; the local-socket guard (SingleInstance)
// stays behind this for a desktop without a session bus and as the one lock
// per user. The program that goes on takes the name only once every object
// of its service is registered, so that a call which started it through the
// bus's service file never meets a missing object. Any peer of the user's
// own session bus may call the service: the session bus is per user.
class ProgramBusName {
public:
    enum class Wake {
        Woken,      // a running program took the activation
        NotRunning, // nobody owns the name, or its owner did not answer
        NoBus,      // no session bus to ask on
    };

    // How long a start waits for a running program's answer before it falls
    // back to the local-socket guard.
    static constexpr int kWakeTimeoutMs = 3000;

    // Asks the program that owns the name to come to the front. Never starts
    // one through the service file.
    static Wake wakeRunning();

    // Takes the name, or waits in the bus's queue for it while another
    // process still holds it (one debug line then). Without a session bus it
    // does nothing (the main object has said so already).
    ProgramBusName();
    // Gives the name back.
    ~ProgramBusName();
    ProgramBusName(const ProgramBusName&) = delete;
    ProgramBusName& operator=(const ProgramBusName&) = delete;

    // This process owns the name now (asks the bus).
    bool owned() const;

private:
    bool m_requested = false;
};

} // namespace vantorix::app
