/*
 * Keeps a simulated headset's endpoint properties as decimal texts in a table keyed by flow and
 * property name, so reads return exactly what an earlier write or `set` stored. Values are turned
 * into text with `decimalText`, and the endpoint a record stands for is chosen by `flowOf`. Writes
 * are also logged in order for tests to inspect. Every public method takes `m_lock`, and the test
 * hooks (`withdraw`, `removeEndpoints`) change how reads, writes, counts and support checks
 * answer.
 */
#include "simulated_conf_lib.h"

#include <cstdio>

#include "audio/sound_properties.h"

namespace vantorix {
namespace {

namespace sp = sound_property;

// The simulated chip reports the voice effect among its features (field 0).
constexpr const char* kFeatures = "131072,0,0,0,0,0,0";

std::string decimalText(const std::variant<std::int32_t, float>& value)
{
    if (const auto* whole = std::get_if<std::int32_t>(&value))
        return std::to_string(*whole);
    char text[32];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(std::get<float>(value)));
    return text;
}

// Only a microphone-typed record maps to the recording table; any other type, speakers included,
// reads and writes the playback one.
Flow flowOf(const EndpointRecord& record)
{
    return record.type() == endpoint_type::kMicrophone ? Flow::Recording : Flow::Playback;
}

} // namespace

// Both endpoints get the feature list and volume range; the microphone and monitoring values exist
// only on the recording endpoint, so reading them on playback fails.
SimulatedConfLib::SimulatedConfLib()
{
    for (Flow flow : {Flow::Playback, Flow::Recording}) {
        set(flow, sp::kSupportFeature, kFeatures);
        set(flow, sp::kMaxVolume, "0");
        set(flow, sp::kMinVolume, "-96");
        set(flow, sp::kVolumeStep, "1");
    }
    set(Flow::Recording, sp::kMute, "0");
    set(Flow::Recording, sp::kVolumeScalar, "0.800000");
    set(Flow::Recording, sp::kVolume, "-10");
    set(Flow::Recording, sp::kMonitorMaxVolume, "0");
    set(Flow::Recording, sp::kMonitorMinVolume, "-96");
    set(Flow::Recording, sp::kMonitorVolumeStep, "1");
    set(Flow::Recording, sp::kMonitorMute, "1");
    set(Flow::Recording, sp::kMonitorVolumeScalar, "0.500000");
    set(Flow::Recording, sp::kMonitorVolume, "-20");
}

void SimulatedConfLib::remember(const HeadsetSettings& settings, const EqualiserCurve& bands)
{
    // A percent becomes a 0..1 scalar text: 80 gives 0.8f and then "0.800000".
    const auto level = [](int percent) { return decimalText(static_cast<float>(percent) / 100.0f); };
    set(Flow::Recording, sp::kMute, settings.micInSelect ? "0" : "1");
    set(Flow::Recording, sp::kVolumeScalar, level(settings.micInValue));
    set(Flow::Recording, sp::kMonitorMute, settings.micMonitorSelect ? "0" : "1");
    set(Flow::Recording, sp::kMonitorVolumeScalar, level(settings.micMonitorValue));
    set(Flow::Recording, sp::kMagicVoiceEnable, std::to_string(settings.magicEnable));
    // The selection is stored 0-based, so magicType 1 writes "0"; a magicType below 1 leaves the
    // previous selection in place.
    if (settings.magicType >= 1)
        set(Flow::Recording, sp::kMagicVoiceSelection, std::to_string(settings.magicType - 1));
    set(Flow::Playback, sp::kEqualiserEnable, "1");
    for (std::size_t i = 0; i < bands.size(); ++i)
        set(Flow::Playback, sp::kEqualiserBands[i], std::to_string(bands[i]));
}

int SimulatedConfLib::ConfLibInit()
{
    return m_failInit ? conf_result::kFailed : conf_result::kOk;
}

int SimulatedConfLib::GetDeviceCount(Flow flow, int& count)
{
    std::lock_guard lock(m_lock);
    // One endpoint per flow unless `removeEndpoints` hid that flow.
    count = m_absent.count(flow) ? 0 : 1;
    return conf_result::kOk;
}

int SimulatedConfLib::GetDeviceById(Flow flow, int index, EndpointRecord& record)
{
    std::lock_guard lock(m_lock);
    if (index != 0 || m_absent.count(flow))
        return conf_result::kFailed;
    // The record is cleared first so nothing from an earlier record survives in it.
    record = {};
    record.words = {flow == Flow::Playback ? 1u : 2u,
                    flow == Flow::Playback ? endpoint_type::kSpeakers : endpoint_type::kMicrophone, 0, 1};
    return conf_result::kOk;
}

int SimulatedConfLib::PropertyControl(const EndpointRecord& record, std::string_view property,
                                      PropertyBuffers& buffers, Direction direction)
{
    std::lock_guard lock(m_lock);
    // A withdrawn property answers kUnsupported in both directions, checked before anything is
    // stored or logged; a property never given fails with kFailed instead.
    if (m_withdrawn.count(property))
        return conf_result::kUnsupported;
    const Flow flow = flowOf(record);
    const auto key = std::make_pair(flow, std::string(property));
    if (direction == Direction::Write) {
        // A write stores the value's decimal text, so a later read returns text, not the number
        // that was written.
        m_values[key] = decimalText(buffers.value);
        m_writes.push_back({flow, std::string(property), buffers.value, buffers.parameter});
        return conf_result::kOk;
    }
    const auto found = m_values.find(key);
    if (found == m_values.end())
        return conf_result::kFailed;
    buffers.text = found->second;
    return conf_result::kOk;
}

PropertySupport SimulatedConfLib::Support(const EndpointRecord& record, std::string_view property) const
{
    std::lock_guard lock(m_lock);
    // A missing endpoint is reported before any withdrawn property is considered.
    if (!record.present())
        return PropertySupport::NoEndpoint;
    return m_withdrawn.count(property) ? PropertySupport::NotOnThisServer : PropertySupport::Available;
}

void SimulatedConfLib::set(Flow flow, std::string_view property, std::string text)
{
    std::lock_guard lock(m_lock);
    m_values[std::make_pair(flow, std::string(property))] = std::move(text);
}

std::optional<std::string> SimulatedConfLib::value(Flow flow, std::string_view property) const
{
    std::lock_guard lock(m_lock);
    const auto found = m_values.find(std::make_pair(flow, std::string(property)));
    return found == m_values.end() ? std::nullopt : std::optional<std::string>(found->second);
}

void SimulatedConfLib::withdraw(std::string_view property)
{
    std::lock_guard lock(m_lock);
    // The set's transparent comparator lets the `count(property)` checks look up a string_view
    // without building a string.
    m_withdrawn.emplace(property);
}

void SimulatedConfLib::removeEndpoints(Flow flow)
{
    std::lock_guard lock(m_lock);
    m_absent.insert(flow);
}

std::vector<SimulatedConfLib::Write> SimulatedConfLib::writes() const
{
    std::lock_guard lock(m_lock);
    // Returns a copy taken under the lock, so the caller can read it while more writes arrive.
    return m_writes;
}

void SimulatedConfLib::clearWrites()
{
    std::lock_guard lock(m_lock);
    m_writes.clear();
}

} // namespace vantorix
