/*
 * Makes the tool's calls to the running program over the user's session bus with sd-bus: a game
 * event, a forwarded command line, and a name-ownership query. Each call opens its own bus
 * connection; RAII wrappers flush and close it and release the reply and error on every return
 * path. Failures are sorted into BusCallStatus: no bus to connect to, nobody owning the program's
 * name, or any other failure. Each failure carries the bus's error message, or strerror of the
 * negative errno that sd-bus returned.
 */
#include "cli/dbus_call.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

#include <systemd/sd-bus.h>

namespace vantorix::cli {

namespace {

// A program that is running answers at once; one that hangs is not waited
// for as long as the bus would.
constexpr std::uint64_t kCallTimeoutMicroseconds = 5'000'000;
// A device command the program runs for the tool waits for the device's
// replies, each bounded by the device's own time-outs.
constexpr std::uint64_t kCommandTimeoutMicroseconds = 60'000'000;

// The error names the bus daemon gives when no process owns the destination name.
constexpr std::string_view kNoOwnerErrors[] = {
    "org.freedesktop.DBus.Error.ServiceUnknown",
    "org.freedesktop.DBus.Error.NameHasNoOwner",
};

// Flushes queued outgoing messages before closing the connection and dropping the reference.
struct BusCloser {
    void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
struct MessageReleaser {
    void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
using BusPtr = std::unique_ptr<sd_bus, BusCloser>;
using MessagePtr = std::unique_ptr<sd_bus_message, MessageReleaser>;

// sd_bus_error owns its texts; freed however the call ends.
class BusError {
public:
    BusError() = default;
    BusError(const BusError&) = delete;
    BusError& operator=(const BusError&) = delete;
    ~BusError() { sd_bus_error_free(&m_error); }
    sd_bus_error* get() { return &m_error; }
    // Empty when no error name is set, so comparisons never touch a null pointer.
    std::string_view name() const { return m_error.name ? m_error.name : ""; }
    // Prefers the bus's own message. Otherwise it falls back to strerror of the negated return
    // code, so -ECONNREFUSED gives the text for ECONNREFUSED.
    std::string text(int code) const
    {
        if (m_error.message)
            return m_error.message;
        return std::strerror(-code);
    }

private:
    sd_bus_error m_error = SD_BUS_ERROR_NULL;
};

// True only for an exact match with one of the two no-owner names.
bool noOwner(std::string_view errorName)
{
    for (std::string_view name : kNoOwnerErrors)
        if (errorName == name)
            return true;
    return false;
}

} // namespace

BusCallResult CallGameEvent(const std::string& name, std::int32_t wParam, std::int32_t lParam)
{
    sd_bus* opened = nullptr;
    // sd-bus reports failure as a negative errno, which is negated for strerror.
    if (const int code = sd_bus_open_user(&opened); code < 0)
        return {BusCallStatus::NoBus, std::strerror(-code)};
    const BusPtr bus(opened);
    // Applies to method calls made on this connection, so a program that hangs is given up after
    // five seconds.
    sd_bus_set_method_call_timeout(bus.get(), kCallTimeoutMicroseconds);

    BusError error;
    sd_bus_message* replied = nullptr;
    // The event name is the method name; the signature "ii" sends the two numbers as 32-bit
    // integers.
    const int code = sd_bus_call_method(bus.get(), kProgramService, kGameEventPath, kGameEventInterface, name.c_str(),
                                        error.get(), &replied, "ii", wParam, lParam);
    // Wrapped before any branch, so the reply is released on every return; it stays null when the
    // call failed.
    const MessagePtr reply(replied);
    if (code >= 0)
        return {BusCallStatus::Ok, {}};
    if (noOwner(error.name()))
        return {BusCallStatus::NoProgram, error.text(code)};
    // No bus daemon at the address the session names.
    if (code == -ENOENT || code == -ECONNREFUSED)
        return {BusCallStatus::NoBus, error.text(code)};
    return {BusCallStatus::Failed, error.text(code)};
}

BusCallResult CallRunCommand(const std::vector<std::string>& arguments, CommandReply* reply)
{
    sd_bus* opened = nullptr;
    if (const int code = sd_bus_open_user(&opened); code < 0)
        return {BusCallStatus::NoBus, std::strerror(-code)};
    const BusPtr bus(opened);

    sd_bus_message* made = nullptr;
    if (const int code = sd_bus_message_new_method_call(bus.get(), &made, kProgramService, kProgramPath,
                                                        kProgramInterface, "RunCommand");
        code < 0)
        return {BusCallStatus::Failed, std::strerror(-code)};
    const MessagePtr call(made);
    // Only a program that runs already holds devices: the tool never starts
    // one through the service file.
    sd_bus_message_set_auto_start(call.get(), 0);
    // sd_bus_message_append_strv takes a null-terminated char* array. The pointers borrow from
    // arguments, which outlives the call.
    std::vector<char*> strv;
    for (const std::string& argument : arguments)
        strv.push_back(const_cast<char*>(argument.c_str()));
    strv.push_back(nullptr);
    if (const int code = sd_bus_message_append_strv(call.get(), strv.data()); code < 0)
        return {BusCallStatus::Failed, std::strerror(-code)};

    BusError error;
    sd_bus_message* replied = nullptr;
    // The time-out is passed to this call directly; no connection-wide time-out is set in this
    // function.
    const int code = sd_bus_call(bus.get(), call.get(), kCommandTimeoutMicroseconds, error.get(), &replied);
    const MessagePtr answer(replied);
    if (code < 0) {
        // The program's OtherDevices error counts as an answer, not a failure: Ok with declined
        // set, and exitCode left at 1.
        if (error.name() == kOtherDevicesError) {
            reply->declined = true;
            return {BusCallStatus::Ok, {}};
        }
        if (noOwner(error.name()))
            return {BusCallStatus::NoProgram, error.text(code)};
        if (code == -ENOENT || code == -ECONNREFUSED)
            return {BusCallStatus::NoBus, error.text(code)};
        return {BusCallStatus::Failed, error.text(code)};
    }
    // The reply is read as "iss": exit code, standard output, standard error. The strings point
    // into the message, so they are copied into reply before answer is released.
    std::int32_t exitCode = 1;
    const char* out = nullptr;
    const char* err = nullptr;
    if (const int read = sd_bus_message_read(answer.get(), "iss", &exitCode, &out, &err); read < 0)
        return {BusCallStatus::Failed, std::strerror(-read)};
    reply->exitCode = exitCode;
    reply->out = out;
    reply->err = err;
    return {BusCallStatus::Ok, {}};
}

// Asks the bus daemon itself. Failing to open the bus, make the call or read the reply all give
// nullopt.
std::optional<bool> SessionNameHasOwner(const char* name)
{
    sd_bus* opened = nullptr;
    if (sd_bus_open_user(&opened) < 0)
        return std::nullopt;
    const BusPtr bus(opened);
    sd_bus_set_method_call_timeout(bus.get(), kCallTimeoutMicroseconds);
    BusError error;
    sd_bus_message* replied = nullptr;
    const int code = sd_bus_call_method(bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                        "org.freedesktop.DBus", "NameHasOwner", error.get(), &replied, "s", name);
    const MessagePtr reply(replied);
    // sd-bus reads a "b" value into an int.
    int owned = 0;
    if (code < 0 || sd_bus_message_read(reply.get(), "b", &owned) < 0)
        return std::nullopt;
    return owned != 0;
}

// A missing session bus counts as the program not running.
bool ProgramIsRunning()
{
    return SessionNameHasOwner(kProgramService).value_or(false);
}

} // namespace vantorix::cli
