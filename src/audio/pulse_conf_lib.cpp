/*
 * Implements an AudioConfLib on the PulseAudio client API. A private Connection owns a main loop
 * and a context and runs the loop on the caller's thread until each request ends or a fixed time
 * bound passes. It keeps the sinks and sources that match the EndpointMatch, plus an optional
 * loopback module index used for microphone monitoring. ConfLibInit connects, and CreateDeviceList
 * lists the matching endpoints and picks up an existing loopback. GetDeviceById turns list
 * positions into EndpointRecords that carry the server index. PropertyControl and Support route
 * each flow and property name through the kHandlers table to Connection member handlers.
 */
#include "pulse_conf_lib.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <variant>

#include "audio/sound_properties.h"

namespace vantorix {
namespace {

namespace sp = sound_property;

// The server has no feature fields of the chip's kind: seven zeros.
constexpr const char* kNoFeatures = "0,0,0,0,0,0,0";
// The floor the volume in decibels is held at (silence is minus infinity).
constexpr double kMinDecibels = -96.0;
// How long the monitoring loopback buffers: short, so the user hears himself
// without a noticeable delay.
constexpr int kLoopbackLatencyMs = 20;
// The monitoring level a loopback starts at before the user sets one.
constexpr float kDefaultMonitorLevel = 0.5f;

// Deleter that lets unique_ptr free the main loop.
struct MainloopFree {
    void operator()(pa_mainloop* loop) const { pa_mainloop_free(loop); }
};
// Deleter that disconnects before dropping the reference, so resetting the pointer also ends the
// connection to the server.
struct ContextFree {
    void operator()(pa_context* context) const
    {
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
};

// A matched sink or source: its server index, its name (used in loopback arguments) and its
// channel count (used when building volumes).
struct Endpoint {
    std::uint32_t index = PA_INVALID_INDEX;
    std::string name;
    std::uint8_t channels = 2;
};

// Zero-padded four lowercase hex digits, for example 0x00ab gives "00ab", the text form compared
// against the device id properties.
std::string hex4(std::uint16_t id)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04x", id);
    return text;
}

// "%f" gives six decimals, for example 0.5 gives "0.500000"; every read handler answers in this
// form.
std::string decimal(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

// An id of 0 puts no constraint on the property; any other id needs the property to be present and
// equal to its hex text.
bool propertyIs(const pa_proplist* properties, const char* key, std::uint16_t id)
{
    if (id == 0)
        return true;
    const char* value = pa_proplist_gets(properties, key);
    return value && hex4(id) == value;
}

// By name, only an exact match counts, and a null name never matches. By identity, a zero vendor
// or product id is not compared, so matching on the vendor id alone is possible.
bool matches(const EndpointMatch& match, const std::string& wantedName, const char* name,
             const pa_proplist* properties)
{
    if (match.byName())
        return name && wantedName == name;
    // Without an identity nothing is the headset's.
    if (match.vendorId == 0 && match.productId == 0)
        return false;
    return propertyIs(properties, PA_PROP_DEVICE_VENDOR_ID, match.vendorId)
        && propertyIs(properties, PA_PROP_DEVICE_PRODUCT_ID, match.productId);
}

// Muted or zero volume converts to minus infinity, and quieter values fall below the floor; both
// come back as -96, so every result lies in [-96, 0] or above for boosted volume.
double decibels(pa_volume_t volume)
{
    const double db = pa_sw_volume_to_dB(volume);
    return std::isfinite(db) ? std::max(db, kMinDecibels) : kMinDecibels;
}

// The level is clamped to 0..1, scaled to PA_VOLUME_NORM and rounded: 0.5 gives 32768, and 1.5 is
// treated as 1.
pa_volume_t volumeOfLevel(float level)
{
    return static_cast<pa_volume_t>(std::lround(std::clamp(level, 0.0f, 1.0f) * PA_VOLUME_NORM));
}

// A float is taken as a level already; an integer is read as a percentage, so 75 gives 0.75.
float asLevel(const std::variant<std::int32_t, float>& value)
{
    if (const auto* level = std::get_if<float>(&value))
        return *level;
    return static_cast<float>(std::get<std::int32_t>(value)) / 100.0f;
}

// A float is rounded to the nearest integer, so 0.4 reads as 0 (unmute) and 0.6 as 1 (mute).
std::int32_t asInt(const std::variant<std::int32_t, float>& value)
{
    if (const auto* whole = std::get_if<std::int32_t>(&value))
        return *whole;
    return static_cast<std::int32_t>(std::lround(std::get<float>(value)));
}

// Result callback for set and unload requests. Callers start the flag at 0, so a request whose
// callback never runs reads as failure.
void onSuccess(pa_context*, int success, void* data)
{
    *static_cast<int*>(data) = success;
}

} // namespace

// `ready` is true only after the context reached READY. `loopback` holds the monitoring module's
// index while one is loaded. `monitorLevel` remembers the wanted monitoring level even while no
// loopback exists.
struct PulseConfLib::Connection {
    EndpointMatch match;
    std::chrono::milliseconds bound;
    std::unique_ptr<pa_mainloop, MainloopFree> loop;
    std::unique_ptr<pa_context, ContextFree> context;
    bool ready = false;
    std::vector<Endpoint> sinks;
    std::vector<Endpoint> sources;
    std::optional<std::uint32_t> loopback;
    float monitorLevel = kDefaultMonitorLevel;

    // Runs the main loop on this thread until `done` or the bound.
    bool runUntil(const std::function<bool()>& done)
    {
        // The deadline is fixed once, so `bound` limits the whole wait rather than each poll
        // round.
        const auto deadline = std::chrono::steady_clock::now() + bound;
        while (!done()) {
            // The time left is passed as the prepare timeout, so a poll never sleeps past the
            // deadline.
            const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            if (pa_mainloop_prepare(loop.get(), static_cast<int>(left.count())) < 0 || pa_mainloop_poll(loop.get()) < 0
                || pa_mainloop_dispatch(loop.get()) < 0)
                return false;
        }
        return true;
    }

    // Waits for `operation` to end; false when it could not be started or
    // did not end within the bound.
    bool wait(pa_operation* operation)
    {
        // A null operation means the request could not be sent.
        if (!operation)
            return false;
        const bool ended = runUntil([operation] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; });
        // Cancelling on timeout stops the callback from running later, after the stack data it
        // writes into is gone.
        if (!ended)
            pa_operation_cancel(operation);
        pa_operation_unref(operation);
        return ended;
    }

    // A microphone record is looked up among sources and any other type among sinks, by server
    // index (words[0]). The result is null when the endpoint was not in the last listing.
    const Endpoint* find(const EndpointRecord& record) const
    {
        const auto& list = record.type() == endpoint_type::kMicrophone ? sources : sinks;
        const auto found = std::find_if(list.begin(), list.end(),
                                        [&](const Endpoint& e) { return e.index == record.words[0]; });
        return found == list.end() ? nullptr : &*found;
    }

    void listEndpoints();
    void findLoopback();
    std::string loopbackArguments() const;

    struct SourceState {
        bool found = false;
        pa_cvolume volume{};
        bool muted = false;
    };
    std::optional<SourceState> sourceState(const Endpoint& source);
    std::optional<std::uint32_t> loopbackInput();

    // The properties, one handler pair each.
    int readFeatures(const Endpoint&, std::string& text)
    {
        text = kNoFeatures;
        return conf_result::kOk;
    }
    int readMute(const Endpoint& source, std::string& text)
    {
        const auto state = sourceState(source);
        if (!state)
            return conf_result::kFailed;
        text = state->muted ? "1" : "0";
        return conf_result::kOk;
    }
    int writeMute(const Endpoint& source, const PropertyBuffers& buffers)
    {
        // Any nonzero value mutes.
        const int mute = asInt(buffers.value) != 0;
        int success = 0;
        // Success needs both the operation ending within the bound and the server's own success
        // flag.
        return wait(pa_context_set_source_mute_by_index(context.get(), source.index, mute, onSuccess, &success))
                && success
            ? conf_result::kOk
            : conf_result::kFailed;
    }
    int readLevel(const Endpoint& source, std::string& text)
    {
        const auto state = sourceState(source);
        if (!state)
            return conf_result::kFailed;
        // The channel average is divided by the normal volume, so an average of 32768 gives
        // "0.500000"; boosted volume reads above 1.
        text = decimal(static_cast<double>(pa_cvolume_avg(&state->volume)) / PA_VOLUME_NORM);
        return conf_result::kOk;
    }
    int writeLevel(const Endpoint& source, const PropertyBuffers& buffers)
    {
        pa_cvolume volume;
        // Every channel of the source is set to the same volume.
        pa_cvolume_set(&volume, source.channels, volumeOfLevel(asLevel(buffers.value)));
        int success = 0;
        return wait(pa_context_set_source_volume_by_index(context.get(), source.index, &volume, onSuccess, &success))
                && success
            ? conf_result::kOk
            : conf_result::kFailed;
    }
    int readDecibels(const Endpoint& source, std::string& text)
    {
        const auto state = sourceState(source);
        if (!state)
            return conf_result::kFailed;
        text = decimal(decibels(pa_cvolume_avg(&state->volume)));
        return conf_result::kOk;
    }
    // The maximum, minimum and step readers give fixed values that match the 0 to -96 dB range
    // decibels() produces.
    int readMaximum(const Endpoint&, std::string& text)
    {
        text = decimal(0.0);
        return conf_result::kOk;
    }
    int readMinimum(const Endpoint&, std::string& text)
    {
        text = decimal(kMinDecibels);
        return conf_result::kOk;
    }
    int readStep(const Endpoint&, std::string& text)
    {
        text = decimal(1.0);
        return conf_result::kOk;
    }
    int readMonitorMute(const Endpoint&, std::string& text)
    {
        // Monitoring counts as muted exactly when no loopback module is known.
        text = loopback ? "0" : "1";
        return conf_result::kOk;
    }
    int writeMonitorMute(const Endpoint& source, const PropertyBuffers& buffers);
    int readMonitorLevel(const Endpoint&, std::string& text)
    {
        text = decimal(monitorLevel);
        return conf_result::kOk;
    }
    int writeMonitorLevel(const Endpoint&, const PropertyBuffers& buffers)
    {
        // Without a loopback the level is only stored, for the next loopback loaded. If applying
        // it fails, the stored level stays as it was.
        const float wanted = std::clamp(asLevel(buffers.value), 0.0f, 1.0f);
        if (loopback && applyMonitorLevel(wanted) != conf_result::kOk)
            return conf_result::kFailed;
        monitorLevel = wanted;
        return conf_result::kOk;
    }
    int readMonitorDecibels(const Endpoint&, std::string& text)
    {
        // Derived from the stored level, not read back from the server.
        text = decimal(decibels(volumeOfLevel(monitorLevel)));
        return conf_result::kOk;
    }
    int applyMonitorLevel(float level);
};

namespace {

using Connection = PulseConfLib::Connection;

// What the server provides, by endpoint and property name. A write handler
// of null makes the property read-only; `needsSink` marks monitoring, which
// plays into the headset's sink.
struct PropertyHandler {
    Flow flow;
    std::string_view property;
    int (Connection::*read)(const Endpoint&, std::string&);
    int (Connection::*write)(const Endpoint&, const PropertyBuffers&);
    bool needsSink;
};

// Handlers for recording properties need a source endpoint. Playback offers only the feature
// property, so any other playback property is not on this server.
constexpr PropertyHandler kHandlers[] = {
    {Flow::Playback, sp::kSupportFeature, &Connection::readFeatures, nullptr, false},
    {Flow::Recording, sp::kSupportFeature, &Connection::readFeatures, nullptr, false},
    {Flow::Recording, sp::kMute, &Connection::readMute, &Connection::writeMute, false},
    {Flow::Recording, sp::kVolumeScalar, &Connection::readLevel, &Connection::writeLevel, false},
    {Flow::Recording, sp::kVolume, &Connection::readDecibels, nullptr, false},
    {Flow::Recording, sp::kMaxVolume, &Connection::readMaximum, nullptr, false},
    {Flow::Recording, sp::kMinVolume, &Connection::readMinimum, nullptr, false},
    {Flow::Recording, sp::kVolumeStep, &Connection::readStep, nullptr, false},
    {Flow::Recording, sp::kMonitorMaxVolume, &Connection::readMaximum, nullptr, true},
    {Flow::Recording, sp::kMonitorMinVolume, &Connection::readMinimum, nullptr, true},
    {Flow::Recording, sp::kMonitorVolumeStep, &Connection::readStep, nullptr, true},
    {Flow::Recording, sp::kMonitorMute, &Connection::readMonitorMute, &Connection::writeMonitorMute, true},
    {Flow::Recording, sp::kMonitorVolumeScalar, &Connection::readMonitorLevel, &Connection::writeMonitorLevel, true},
    {Flow::Recording, sp::kMonitorVolume, &Connection::readMonitorDecibels, nullptr, true},
};

// Linear search in which the first match wins. A null result becomes NotOnThisServer in Support.
const PropertyHandler* findHandler(Flow flow, std::string_view property)
{
    for (const PropertyHandler& handler : kHandlers)
        if (handler.flow == flow && handler.property == property)
            return &handler;
    return nullptr;
}

// Microphone records use the recording flow; every other type uses playback.
Flow flowOf(const EndpointRecord& record)
{
    return record.type() == endpoint_type::kMicrophone ? Flow::Recording : Flow::Playback;
}

// Context passed through the C list callbacks: where matches go and what they are matched against.
struct Listing {
    std::vector<Endpoint>* out;
    const EndpointMatch* match;
    const std::string* name; // the name wanted, when matched by name
};

} // namespace

// Both lists are cleared first, so endpoints gone from the server drop out. A request that fails
// or times out leaves its list empty or partial.
void PulseConfLib::Connection::listEndpoints()
{
    sinks.clear();
    sources.clear();
    // Sinks are matched against the wanted sink name, and sources against the wanted source name.
    Listing sinkList{&sinks, &match, &match.sinkName};
    wait(pa_context_get_sink_info_list(
        context.get(),
        [](pa_context*, const pa_sink_info* info, int eol, void* data) {
            auto* listing = static_cast<Listing*>(data);
            // A nonzero eol marks the end of the list, or an error, and carries no entry.
            if (eol == 0 && info && matches(*listing->match, *listing->name, info->name, info->proplist))
                listing->out->push_back({info->index, info->name, info->channel_map.channels});
        },
        &sinkList));
    Listing sourceList{&sources, &match, &match.sourceName};
    wait(pa_context_get_source_info_list(
        context.get(),
        [](pa_context*, const pa_source_info* info, int eol, void* data) {
            auto* listing = static_cast<Listing*>(data);
            if (eol != 0 || !info)
                return;
            // A sink's monitor is no microphone, unless asked for by name.
            const bool monitor = info->monitor_of_sink != PA_INVALID_INDEX;
            if ((!monitor || listing->match->byName())
                && matches(*listing->match, *listing->name, info->name, info->proplist))
                listing->out->push_back({info->index, info->name, info->channel_map.channels});
        },
        &sourceList));
}

// Arguments for a loopback from the first matched source to the first matched sink. Both lists
// must be non-empty, because front() is used.
std::string PulseConfLib::Connection::loopbackArguments() const
{
    return "source=\"" + sources.front().name + "\" sink=\"" + sinks.front().name + "\"";
}

void PulseConfLib::Connection::findLoopback()
{
    // Reset first, so a stale index from an earlier listing never survives a relisting.
    loopback.reset();
    if (sources.empty() || sinks.empty())
        return;
    struct Search {
        std::string wanted;
        std::optional<std::uint32_t> found;
    } search{loopbackArguments(), std::nullopt};
    // A loopback left from an earlier run is taken over rather than doubled.
    wait(pa_context_get_module_info_list(
        context.get(),
        [](pa_context*, const pa_module_info* info, int eol, void* data) {
            auto* s = static_cast<Search*>(data);
            if (eol != 0 || !info || !info->name || !info->argument)
                return;
            // A prefix match, because the loaded module's argument adds more options after these.
            // When several modules match, the last one listed is taken.
            if (std::string_view(info->name) == "module-loopback" && std::string_view(info->argument).starts_with(s->wanted))
                s->found = info->index;
        },
        &search));
    loopback = search.found;
}

// Returns nullopt when the request fails or times out, or when the server no longer has the
// source.
std::optional<PulseConfLib::Connection::SourceState> PulseConfLib::Connection::sourceState(const Endpoint& source)
{
    SourceState state;
    const bool answered = wait(pa_context_get_source_info_by_index(
        context.get(), source.index,
        [](pa_context*, const pa_source_info* info, int eol, void* data) {
            auto* s = static_cast<SourceState*>(data);
            if (eol != 0 || !info)
                return;
            s->found = true;
            s->volume = info->volume;
            s->muted = info->mute != 0;
        },
        &state));
    if (!answered || !state.found)
        return std::nullopt;
    return state;
}

// Needs `loopback` to be set, since it is dereferenced. Returns the sink input owned by that
// module; if there are several, the last one listed wins.
std::optional<std::uint32_t> PulseConfLib::Connection::loopbackInput()
{
    struct Search {
        std::uint32_t module;
        std::optional<std::uint32_t> input;
    } search{*loopback, std::nullopt};
    wait(pa_context_get_sink_input_info_list(
        context.get(),
        [](pa_context*, const pa_sink_input_info* info, int eol, void* data) {
            auto* s = static_cast<Search*>(data);
            if (eol == 0 && info && info->owner_module == s->module)
                s->input = info->index;
        },
        &search));
    return search.input;
}

// The volume is set on the loopback's sink input, using the first sink's channel count.
int PulseConfLib::Connection::applyMonitorLevel(float level)
{
    const std::optional<std::uint32_t> input = loopbackInput();
    if (!input)
        return conf_result::kFailed;
    pa_cvolume volume;
    pa_cvolume_set(&volume, sinks.front().channels, volumeOfLevel(level));
    int success = 0;
    return wait(pa_context_set_sink_input_volume(context.get(), *input, &volume, onSuccess, &success)) && success
        ? conf_result::kOk
        : conf_result::kFailed;
}

// Muting unloads the loopback and unmuting loads one. A request for the state already in place
// returns kOk without asking the server.
int PulseConfLib::Connection::writeMonitorMute(const Endpoint&, const PropertyBuffers& buffers)
{
    const bool mute = asInt(buffers.value) != 0;
    if (mute) {
        if (!loopback)
            return conf_result::kOk;
        int success = 0;
        if (!wait(pa_context_unload_module(context.get(), *loopback, onSuccess, &success)) || !success)
            return conf_result::kFailed;
        loopback.reset();
        return conf_result::kOk;
    }
    if (loopback)
        return conf_result::kOk;
    // Names come from the server; one that would break out of its quotes is
    // not passed on.
    if (sources.front().name.find('"') != std::string::npos || sinks.front().name.find('"') != std::string::npos)
        return conf_result::kFailed;
    // With a source named mic and a sink named phones this gives: source="mic" sink="phones"
    // source_dont_move=true sink_dont_move=true latency_msec=20.
    const std::string arguments = loopbackArguments() + " source_dont_move=true sink_dont_move=true latency_msec="
        + std::to_string(kLoopbackLatencyMs);
    std::uint32_t module = PA_INVALID_INDEX;
    const bool loaded = wait(pa_context_load_module(
        context.get(), "module-loopback", arguments.c_str(),
        [](pa_context*, std::uint32_t index, void* data) { *static_cast<std::uint32_t*>(data) = index; }, &module));
    // The load callback gets the new module's index; PA_INVALID_INDEX stays when none was loaded.
    if (!loaded || module == PA_INVALID_INDEX)
        return conf_result::kFailed;
    loopback = module;
    // The new loopback starts at the remembered level; the outcome of this step does not change
    // the result.
    applyMonitorLevel(monitorLevel);
    return conf_result::kOk;
}

// Only stores the settings; nothing talks to the server before ConfLibInit.
PulseConfLib::PulseConfLib(EndpointMatch match, std::chrono::milliseconds bound)
    : m_connection(std::make_unique<Connection>())
{
    m_connection->match = std::move(match);
    m_connection->bound = bound;
}

PulseConfLib::~PulseConfLib() = default;

int PulseConfLib::ConfLibInit()
{
    Connection& c = *m_connection;
    // The old context was made on the old loop's API, so it has to go before that loop is
    // replaced.
    c.context.reset();
    c.loop.reset(pa_mainloop_new());
    if (!c.loop)
        return conf_result::kFailed;
    c.context.reset(pa_context_new(pa_mainloop_get_api(c.loop.get()), "Vantorix"));
    // NOAUTOSPAWN: only connects to a server that is already running.
    if (!c.context || pa_context_connect(c.context.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return conf_result::kFailed;
    pa_context* context = c.context.get();
    // Waits until the state is READY or a failed state, or until the bound passes. The outcome is
    // judged from the state afterwards.
    c.runUntil([context] {
        const pa_context_state_t state = pa_context_get_state(context);
        return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
    });
    c.ready = pa_context_get_state(context) == PA_CONTEXT_READY;
    return c.ready ? conf_result::kOk : conf_result::kFailed;
}

// Does nothing before a connection is ready; otherwise it relists the endpoints and looks for an
// existing loopback.
void PulseConfLib::CreateDeviceList()
{
    if (!m_connection->ready)
        return;
    m_connection->listEndpoints();
    m_connection->findLoopback();
}

int PulseConfLib::GetDeviceCount(Flow flow, int& count)
{
    const Connection& c = *m_connection;
    // The count is filled even when not ready, from whatever lists are left over.
    count = static_cast<int>((flow == Flow::Playback ? c.sinks : c.sources).size());
    return c.ready ? conf_result::kOk : conf_result::kFailed;
}

int PulseConfLib::GetDeviceById(Flow flow, int index, EndpointRecord& record)
{
    const auto& list = flow == Flow::Playback ? m_connection->sinks : m_connection->sources;
    if (index < 0 || index >= static_cast<int>(list.size()))
        return conf_result::kFailed;
    record = {};
    // `index` is a position in the list; the record carries the server index together with the
    // type.
    record.words = {list[index].index, flow == Flow::Playback ? endpoint_type::kSpeakers : endpoint_type::kMicrophone,
                    0, 1};
    return conf_result::kOk;
}

int PulseConfLib::PropertyControl(const EndpointRecord& record, std::string_view property, PropertyBuffers& buffers,
                                  Direction direction)
{
    Connection& c = *m_connection;
    // Support has already found a handler and an endpoint, so `handler` is non-null past this
    // point. The endpoint is looked up again to get its data.
    if (Support(record, property) != PropertySupport::Available)
        return conf_result::kUnsupported;
    const PropertyHandler* handler = findHandler(flowOf(record), property);
    const Endpoint* endpoint = c.find(record);
    if (!endpoint)
        return conf_result::kFailed;
    // Read handlers fill buffers.text; write handlers take buffers.value.
    if (direction == Direction::Read)
        return (c.*handler->read)(*endpoint, buffers.text);
    if (!handler->write)
        return conf_result::kUnsupported;
    return (c.*handler->write)(*endpoint, buffers);
}

PropertySupport PulseConfLib::Support(const EndpointRecord& record, std::string_view property) const
{
    // The checks run from the widest cause to the narrowest: no server, then no endpoint, then no
    // handler.
    const Connection& c = *m_connection;
    if (!c.ready)
        return PropertySupport::NoServer;
    if (!record.present() || !c.find(record))
        return PropertySupport::NoEndpoint;
    const PropertyHandler* handler = findHandler(flowOf(record), property);
    if (!handler)
        return PropertySupport::NotOnThisServer;
    // Monitoring plays the source into the sink, so it needs both a matched sink and a matched
    // source.
    if (handler->needsSink && (c.sinks.empty() || c.sources.empty()))
        return PropertySupport::NoEndpoint;
    return PropertySupport::Available;
}

std::optional<std::uint32_t> PulseConfLib::loopbackModule() const
{
    return m_connection->loopback;
}

} // namespace vantorix
