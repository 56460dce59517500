/*
 * Drives a headset's sound endpoints through an AudioConfLib and mirrors them in a view for the
 * page, with the profile as the store of user settings. StartSound connects, picks the playback
 * and recording endpoints, finds which features the server supports, reads each property (writing
 * 0 where a read fails) and then fills the view with ReadEndpointState. The setters write to the
 * library first and change the view only on success; most then store the settings in the profile
 * and call the save callback. In profile-only mode writes succeed without the library. Setters
 * return 1 for done, else 0 or a negative code.
 */
#include "headset_sound.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

#include "audio/sound_properties.h"
#include "profiles/profile_names.h"

namespace vantorix {
namespace {

namespace sp = sound_property;

// The property that tells whether each feature works, by SoundFeature.
struct FeatureProperty {
    Flow flow;
    std::string_view property;
};
// findSupport reads these rows by feature index; a row's flow picks which endpoint is asked about
// its property.
constexpr std::array<FeatureProperty, kSoundFeatureCount> kFeatureProperties{{
    {Flow::Playback, sp::kEqualiserEnable},
    {Flow::Playback, sp::kSurround},
    {Flow::Recording, sp::kNoiseCancellation},
    {Flow::Recording, sp::kMute},
    {Flow::Recording, sp::kMonitorMute},
    {Flow::Recording, sp::kMagicVoiceEnable},
}};

// The surround switch is exchanged with this parameter record.
const std::vector<std::int32_t> kSurroundParameter{4, -1, 0};

// Read once at start-up, in this order; a read that fails writes the default.
struct StartupRead {
    std::string_view property;
    Flow flow;
    std::vector<std::int32_t> parameter;
};
// Built once on first use; the band rows sit between the equaliser switch and the reverb rows, and
// the exchange follows the list's order.
const std::vector<StartupRead>& startupReads()
{
    static const std::vector<StartupRead> reads = [] {
        std::vector<StartupRead> rows = {
            {sp::kSurround, Flow::Playback, kSurroundParameter},
            {sp::kNoiseCancellation, Flow::Recording, {}},
            {sp::kVolume, Flow::Recording, {sp::kMicrophoneChannel}},
            {sp::kEqualiserEnable, Flow::Playback, {}},
        };
        for (std::string_view band : sp::kEqualiserBands)
            rows.push_back({band, Flow::Playback, {}});
        const StartupRead rest[] = {
            {sp::kReverbEnable, Flow::Playback, {}},
            {sp::kReverbEnvironment, Flow::Playback, {}},
            {sp::kReverbRoomSize, Flow::Playback, {}},
            {sp::kMute, Flow::Recording, {}},
            {sp::kVolumeScalar, Flow::Recording, {sp::kMicrophoneChannel}},
            {sp::kMonitorVolume, Flow::Recording, {sp::kMonitorChannel}},
            {sp::kMonitorMute, Flow::Recording, {}},
            {sp::kMonitorVolumeScalar, Flow::Recording, {sp::kMonitorChannel}},
            {sp::kMagicVoiceEnable, Flow::Recording, {}},
            {sp::kMagicVoiceSelection, Flow::Recording, {}},
        };
        rows.insert(rows.end(), std::begin(rest), std::end(rest));
        return rows;
    }();
    return reads;
}

// The playback endpoint types, in the order they are preferred.
constexpr std::uint32_t kPlaybackChoice[] = {endpoint_type::kSpeakers, endpoint_type::kHeadset,
                                             endpoint_type::kDigital, endpoint_type::kHeadphones};
// The "GetSupportFeature" reply needs at least seven comma-separated fields; fields 0, 4 and 6
// become the record's three features.
constexpr std::size_t kFeatureFieldCount = 7;
constexpr std::size_t kFeatureFields[] = {0, 4, 6};

int asInt(const std::string& text)
{
    // Text without leading digits reads as 0, as strtol gives it.
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

double asFloat(const std::string& text)
{
    return std::strtod(text.c_str(), nullptr);
}

std::vector<std::string> splitFields(const std::string& text)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    // The `<=` lets an empty text, or one ending in a comma, still give a final empty field: ""
    // gives one field, "1,2," gives three.
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        fields.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return fields;
}

int houseResult(int confResult)
{
    // Maps library results to the page's: 0 becomes 1, a negative code passes through
    // (kUnsupported stays -2), and any positive result becomes kFailed (-1).
    return confResult == conf_result::kOk ? 1 : (confResult < 0 ? confResult : conf_result::kFailed);
}

bool blank(const std::string& name)
{
    // An empty name also counts as blank, since it has no character to find.
    return name.find_first_not_of(" \t") == std::string::npos;
}

} // namespace

// The profile is held by reference, so it must outlive this object; `save` is called after each
// stored change.
HeadsetSound::HeadsetSound(CZa6533Profiledata& profile, Save save) : m_profile(profile), m_save(std::move(save))
{
    // Until StartSound has asked the server, every feature shows as having no server.
    m_view.support.fill(PropertySupport::NoServer);
}

void HeadsetSound::setProfileOnly(bool profileOnly)
{
    m_profileOnly = profileOnly;
    // Profile-only mode has no endpoints to ask, so every feature is offered and edits reach only
    // the profile.
    m_view.support.fill(profileOnly ? PropertySupport::Available : PropertySupport::NoServer);
}

const EndpointRecord& HeadsetSound::endpoint(Flow flow) const
{
    return flow == Flow::Playback ? m_playback : m_recording;
}

int HeadsetSound::write(Flow flow, std::string_view property, Value value, std::vector<std::int32_t> parameter)
{
    // Profile-only writes report success without touching the library, so the setters still update
    // the view and the profile.
    if (m_profileOnly)
        return conf_result::kOk;
    const EndpointRecord& record = endpoint(flow);
    // No library or an absent endpoint gives kFailed, which houseResult passes on as -1.
    if (!m_library || !record.present())
        return conf_result::kFailed;
    PropertyBuffers buffers;
    buffers.value = value;
    buffers.parameter = std::move(parameter);
    return m_library->PropertyControl(record, property, buffers, Direction::Write);
}

bool HeadsetSound::read(Flow flow, std::string_view property, std::string& text, std::vector<std::int32_t> parameter)
{
    const EndpointRecord& record = endpoint(flow);
    // A failed read leaves `text` unchanged, so callers use it only after a true result.
    if (m_profileOnly || !m_library || !record.present())
        return false;
    PropertyBuffers buffers;
    buffers.parameter = std::move(parameter);
    if (m_library->PropertyControl(record, property, buffers, Direction::Read) != conf_result::kOk)
        return false;
    text = buffers.text;
    return true;
}

void HeadsetSound::StartSound()
{
    // A sound server that was not there is looked for again each time the
    // headset becomes ready.
    if ((m_started && m_serverUp) || m_profileOnly) {
        // Once connected, a repeat call only rereads the endpoint state, which profile-only mode
        // skips.
        ReadEndpointState();
        return;
    }
    m_started = true;
    // With no library the call still counts as started, but m_serverUp stays false, so the next
    // call comes through here again.
    if (!m_library)
        return;
    m_serverUp = m_library->ConfLibInit() == conf_result::kOk;
    if (!m_serverUp)
        m_notices.emplace_back(kConfLibInitFailedKey);
    m_library->CreateDeviceList();
    chooseEndpoints();
    findSupport();
    // Without a playback endpoint no features or properties are read, even when a microphone is
    // present.
    if (!m_playback.present())
        return;
    // Features go into the stored records; ReadEndpointState later checks the microphone's first
    // field for the voice-effect bit.
    if (m_recording.present())
        readFeatures(m_recording);
    readFeatures(m_playback);
    readEveryProperty();
    ReadEndpointState();
}

void HeadsetSound::chooseEndpoints()
{
    // Both records are cleared first, so an endpoint that went away reads as absent (type 0).
    m_playback = {};
    m_recording = {};
    const auto list = [this](Flow flow) {
        std::vector<EndpointRecord> records;
        int count = 0;
        // A failing count gives an empty list; an entry whose record cannot be fetched is skipped.
        if (m_library->GetDeviceCount(flow, count) != conf_result::kOk)
            return records;
        for (int i = 0; i < count; ++i)
            if (EndpointRecord record; m_library->GetDeviceById(flow, i, record) == conf_result::kOk)
                records.push_back(record);
        return records;
    };
    const std::vector<EndpointRecord> playback = list(Flow::Playback);
    if (playback.empty())
        return;
    // Types are tried in order of preference and only usable endpoints count: with an unusable
    // speakers endpoint and a usable headset one, the headset is chosen.
    for (std::uint32_t type : kPlaybackChoice) {
        const auto found = std::find_if(playback.begin(), playback.end(),
                                        [type](const EndpointRecord& r) { return r.type() == type && r.usable(); });
        if (found != playback.end()) {
            m_playback = *found;
            break;
        }
    }
    // The first microphone is taken whether or not it is marked usable.
    for (const EndpointRecord& record : list(Flow::Recording))
        if (record.type() == endpoint_type::kMicrophone) {
            m_recording = record;
            break;
        }
}

void HeadsetSound::readFeatures(EndpointRecord& record)
{
    PropertyBuffers buffers;
    // A failed read counts as empty text, which splits into one field and so falls short of seven.
    if (m_library->PropertyControl(record, sp::kSupportFeature, buffers, Direction::Read) != conf_result::kOk)
        buffers.text.clear();
    const std::vector<std::string> fields = splitFields(buffers.text);
    if (fields.size() < kFeatureFieldCount) {
        m_notices.emplace_back(kSupportFeatureFailedKey);
        return;
    }
    for (std::size_t i = 0; i < record.features.size(); ++i)
        record.features[i] = asInt(fields[kFeatureFields[i]]);
}

void HeadsetSound::readEveryProperty()
{
    for (const StartupRead& row : startupReads()) {
        // Rows for an absent endpoint are skipped; a failing read writes 0 with the same parameter
        // record.
        if (!endpoint(row.flow).present())
            continue;
        std::string text;
        if (!read(row.flow, row.property, text, row.parameter))
            write(row.flow, row.property, std::int32_t{0}, row.parameter);
    }
}

void HeadsetSound::findSupport()
{
    for (std::size_t f = 0; f < kSoundFeatureCount; ++f) {
        const FeatureProperty& feature = kFeatureProperties[f];
        const EndpointRecord& record = endpoint(feature.flow);
        // The server is checked before the endpoint, so without a server every feature reads
        // NoServer, even where no endpoint was found.
        if (!m_serverUp)
            m_view.support[f] = PropertySupport::NoServer;
        else if (!record.present())
            m_view.support[f] = PropertySupport::NoEndpoint;
        else
            m_view.support[f] = m_library->Support(record, feature.property);
    }
}

void HeadsetSound::ReadEndpointState()
{
    // Everything here needs the microphone endpoint; without it the view keeps what it had,
    // playback surround included.
    if (m_profileOnly || !m_library || !m_recording.present())
        return;
    std::string text;
    // These reads only exchange with the library; their text is overwritten and not kept.
    for (std::string_view property : {sp::kMaxVolume, sp::kMinVolume, sp::kVolumeStep})
        read(Flow::Recording, property, text);
    read(Flow::Recording, sp::kVolume, text, {sp::kMicrophoneChannel});
    if (read(Flow::Recording, sp::kMute, text)) {
        m_view.micMuted = asInt(text) != 0;
        m_view.settings.micInSelect = m_view.micMuted ? 0 : 1;
    }
    if (read(Flow::Recording, sp::kVolumeScalar, text, {sp::kMicrophoneChannel}))
        m_view.settings.micInValue = static_cast<int>(asFloat(text) * 100 + 0.5);
    // The monitor controls and the band reads follow only when the monitor's maximum volume can be
    // read.
    if (read(Flow::Recording, sp::kMonitorMaxVolume, text)) {
        read(Flow::Recording, sp::kMonitorMinVolume, text);
        read(Flow::Recording, sp::kMonitorVolumeStep, text);
        read(Flow::Recording, sp::kMonitorVolume, text, {sp::kMonitorChannel});
        if (read(Flow::Recording, sp::kMonitorMute, text)) {
            m_view.monitorMuted = asInt(text) != 0;
            m_view.settings.micMonitorSelect = m_view.monitorMuted ? 0 : 1;
        }
        if (read(Flow::Recording, sp::kMonitorVolumeScalar, text, {sp::kMonitorChannel}))
            m_view.settings.micMonitorValue = static_cast<int>(asFloat(text) * 100 + 0.5);
        for (std::string_view band : sp::kEqualiserBands)
            read(Flow::Playback, band, text);
    }
    if ((m_recording.features[0] & sp::kMagicVoiceFeature) && read(Flow::Recording, sp::kMagicVoiceEnable, text))
        m_view.settings.magicEnable = asInt(text);
    if (read(Flow::Recording, sp::kMagicVoiceSelection, text)) {
        const int selection = asInt(text);
        // The library's selection is 0-based and the setting 1-based, so 2 becomes type 3; a value
        // out of range leaves magicType unchanged.
        if (selection >= 0 && selection < kMagicVoiceTypes)
            m_view.settings.magicType = selection + 1;
    }
    if (read(Flow::Playback, sp::kSurround, text, kSurroundParameter))
        m_view.surround = asInt(text) != 0;
    if (read(Flow::Recording, sp::kNoiseCancellation, text))
        m_view.noiseCancellation = asInt(text) != 0;
}

void HeadsetSound::LoadFromProfile()
{
    // Rebuilds the view from the profile alone; nothing is written to the library here.
    m_view.settings = m_profile.headsetSettings();
    const HeadsetSettings& s = m_view.settings;
    // The custom type takes the selected stored curve, any other type the preset curve stored for
    // it; missing bands stay 0 and extra values are dropped.
    const std::vector<int> curve =
        s.eqType == kCustomEqualiserType ? m_profile.customCurve(s.customEqSelectIndex) : m_profile.presetCurve(s.eqType);
    m_view.bands.fill(0);
    std::copy_n(curve.begin(), std::min<std::size_t>(curve.size(), kEqualiserBandCount), m_view.bands.begin());
    m_view.curveNames = m_profile.customCurveNames();
    const int index = s.customEqSelectIndex;
    // An index outside the stored names means no custom curve is selected (-1).
    m_view.selectedCurve = index >= 0 && index < static_cast<int>(m_view.curveNames.size()) ? index : -1;
    // Select 0 means muted, the same mapping that ReadEndpointState and toggleMute keep.
    m_view.micMuted = s.micInSelect == 0;
    m_view.monitorMuted = s.micMonitorSelect == 0;
}

void HeadsetSound::storeSettings()
{
    m_profile.setHeadsetSettings(m_view.settings);
}

int HeadsetSound::writeCurve(const EqualiserCurve& curve)
{
    // If turning the equaliser on fails, no band is written and that result is returned.
    if (const int result = write(Flow::Playback, sp::kEqualiserEnable, std::int32_t{1}); result != conf_result::kOk)
        return result;
    int first = conf_result::kOk;
    // Every band is written even after one fails; the first failure is the one returned.
    for (std::size_t i = 0; i < curve.size(); ++i) {
        const int result = write(Flow::Playback, sp::kEqualiserBands[i], std::int32_t{curve[i]});
        if (first == conf_result::kOk)
            first = result;
    }
    return first;
}

int HeadsetSound::SelectEqualiser(int type)
{
    // With no curve selected, ApplyCustomEqualiser returns 1 without writing, yet the custom type
    // is still stored and saved.
    if (type == kCustomEqualiserType) {
        m_view.settings.eqType = kCustomEqualiserType;
        const int result = ApplyCustomEqualiser(m_view.selectedCurve);
        storeSettings();
        m_save();
        return result;
    }
    const std::optional<EqualiserCurve> preset = equaliserPreset(type);
    // An unknown type is ignored and reported as done.
    if (!preset)
        return 1;
    if (const int result = writeCurve(*preset); result != conf_result::kOk)
        return houseResult(result);
    m_view.bands = *preset;
    m_view.settings.eqType = type;
    storeSettings();
    // The preset's values are also stored under its type in the profile, where LoadFromProfile
    // looks for them.
    m_profile.setPresetCurve(type, m_view.bands);
    m_save();
    return 1;
}

int HeadsetSound::SetEqualiserBand(int band, int value)
{
    if (band < 0 || band >= kEqualiserBandCount)
        return 1;
    const int result = write(Flow::Playback, sp::kEqualiserBands[band], std::int32_t{value});
    if (result != conf_result::kOk)
        return houseResult(result);
    // A band moved by hand makes the curve an unnamed custom one with no stored curve selected;
    // the change stays in the view and is neither stored nor saved here.
    if (m_view.settings.eqType != kCustomEqualiserType) {
        m_view.settings.eqType = kCustomEqualiserType;
        m_view.selectedCurve = -1;
    }
    m_view.bands[band] = value;
    return 1;
}

int HeadsetSound::ApplyCustomEqualiser(int index)
{
    // An out-of-range index clears the selection and counts as done without writing.
    if (index < 0 || index >= static_cast<int>(m_view.curveNames.size())) {
        m_view.selectedCurve = -1;
        return 1;
    }
    m_view.selectedCurve = index;
    EqualiserCurve curve{};
    const std::vector<int> stored = m_profile.customCurve(index);
    // A stored curve shorter than ten values leaves the remaining bands at 0.
    std::copy_n(stored.begin(), std::min<std::size_t>(stored.size(), kEqualiserBandCount), curve.begin());
    if (const int result = writeCurve(curve); result != conf_result::kOk)
        return houseResult(result);
    m_view.bands = curve;
    m_view.settings.customEqSelectIndex = index;
    storeSettings();
    m_save();
    return 1;
}

int HeadsetSound::SaveCustomEqualiser(const std::string& name)
{
    std::vector<std::string>& names = m_view.curveNames;
    // An empty name overwrites the selected curve with the view's bands; with nothing selected it
    // fails with -1.
    if (name.empty()) {
        if (m_view.selectedCurve < 0)
            return -1;
        m_profile.setCustomCurve(m_view.selectedCurve, m_view.bands);
        m_view.settings.customEqSelectIndex = m_view.selectedCurve;
        storeSettings();
        m_save();
        return 1;
    }
    // Returns -1 when the list is full or the name too long and 0 when HasProfileName finds the
    // name; otherwise the curve is appended at the end and selected.
    if (static_cast<int>(names.size()) >= kMaxCurves || name.size() > kMaxCurveNameBytes)
        return -1;
    if (HasProfileName(names, name))
        return 0;
    names.push_back(name);
    const int index = static_cast<int>(names.size()) - 1;
    m_profile.setCustomCurve(index, m_view.bands);
    m_profile.setCustomCurveNames(names);
    m_view.selectedCurve = index;
    m_view.settings.customEqSelectIndex = index;
    storeSettings();
    m_save();
    return 1;
}

int HeadsetSound::KeepBandsInCustomCurve(std::string* madeName)
{
    if (m_view.selectedCurve >= 0)
        return SaveCustomEqualiser("");
    std::string name;
    // Tries "Custom 1", "Custom 2" and so on until a name not among the curves turns up: with
    // "Custom 1" taken, the new curve is "Custom 2".
    for (int n = 1; name.empty() || HasProfileName(m_view.curveNames, name); ++n)
        name = "Custom " + std::to_string(n);
    const int result = SaveCustomEqualiser(name);
    // madeName is set only when a new curve was made.
    if (result == 1 && madeName)
        *madeName = name;
    return result;
}

int HeadsetSound::RenameCustomEqualiser(const std::string& name)
{
    const int selected = m_view.selectedCurve;
    // Renaming needs a selected curve and a name with a non-blank character within the byte limit.
    if (selected < 0 || blank(name) || name.size() > kMaxCurveNameBytes)
        return -1;
    if (HasProfileName(m_view.curveNames, name, selected))
        return 0;
    m_view.curveNames[selected] = name;
    m_profile.setCustomCurveNames(m_view.curveNames);
    m_save();
    return 1;
}

int HeadsetSound::DeleteCustomEqualiser()
{
    const int selected = m_view.selectedCurve;
    // With nothing selected there is nothing to delete, and that counts as done.
    if (selected < 0)
        return 1;
    std::vector<std::string>& names = m_view.curveNames;
    // The curves move up with their names, so each name keeps its own curve.
    for (int i = selected; i + 1 < static_cast<int>(names.size()); ++i)
        m_profile.setCustomCurve(i, m_profile.customCurve(i + 1));
    names.erase(names.begin() + selected);
    m_profile.setCustomCurveNames(names);
    m_view.selectedCurve = -1;
    // With the last curve gone, the equaliser falls back to preset type 1.
    if (names.empty()) {
        m_view.settings.customEqSelectIndex = -1;
        storeSettings();
        m_save();
        return SelectEqualiser(1);
    }
    // Otherwise the first remaining curve is applied and selected.
    return ApplyCustomEqualiser(0);
}

int HeadsetSound::toggleMute(bool& muted, int HeadsetSettings::*select, std::string_view property)
{
    // The library takes 1 for muted while the setting keeps 0 for muted, so the two are inverted
    // here.
    const bool wanted = !muted;
    if (const int result = write(Flow::Recording, property, std::int32_t{wanted ? 1 : 0}); result != conf_result::kOk)
        return houseResult(result);
    muted = wanted;
    m_view.settings.*select = wanted ? 0 : 1;
    storeSettings();
    m_save();
    return 1;
}

int HeadsetSound::setLevel(int level, int HeadsetSettings::*value, std::string_view scalar, std::string_view volume,
                           int parameter, int readBack)
{
    // Levels are percentages clamped to 0..100 and written as a scalar: 75 becomes 0.75, and 130
    // is written as 1.0.
    level = std::clamp(level, 0, 100);
    const int result = write(Flow::Recording, scalar, static_cast<float>(level) / 100.0f, {parameter});
    if (result != conf_result::kOk)
        return houseResult(result);
    std::string text;
    // The read-back's parameter can differ from the written one; its text is not used.
    read(Flow::Recording, volume, text, {readBack});
    m_view.settings.*value = level;
    storeSettings();
    m_save();
    return 1;
}

int HeadsetSound::ToggleMicInput()
{
    return toggleMute(m_view.micMuted, &HeadsetSettings::micInSelect, sp::kMute);
}

int HeadsetSound::SetMicInputLevel(int level)
{
    return setLevel(level, &HeadsetSettings::micInValue, sp::kVolumeScalar, sp::kVolume, sp::kMicrophoneChannel,
                    sp::kMicrophoneChannel);
}

int HeadsetSound::ToggleMicMonitor()
{
    return toggleMute(m_view.monitorMuted, &HeadsetSettings::micMonitorSelect, sp::kMonitorMute);
}

int HeadsetSound::SetMicMonitorLevel(int level)
{
    return setLevel(level, &HeadsetSettings::micMonitorValue, sp::kMonitorVolumeScalar, sp::kMonitorVolume,
                    sp::kMonitorChannel, sp::kMonitorReadBack);
}

int HeadsetSound::SetMagicVoice(bool enable)
{
    if (const int result = write(Flow::Recording, sp::kMagicVoiceEnable, std::int32_t{enable ? 1 : 0});
        result != conf_result::kOk)
        return houseResult(result);
    // The echo effect and the voice effect do not go together.
    if (enable)
        write(Flow::Recording, sp::kMicEcho, std::int32_t{0});
    // Only the voice-effect write decides the result; the echo write's result is not checked.
    m_view.settings.magicEnable = enable ? 1 : 0;
    storeSettings();
    m_save();
    return 1;
}

int HeadsetSound::SetMagicVoiceType(int type)
{
    // Types run from 1 to kMagicVoiceTypes and go to the library 0-based; any other type is
    // ignored as done.
    if (type < 1 || type > kMagicVoiceTypes)
        return 1;
    if (const int result = write(Flow::Recording, sp::kMagicVoiceSelection, std::int32_t{type - 1});
        result != conf_result::kOk)
        return houseResult(result);
    m_view.settings.magicType = type;
    storeSettings();
    m_save();
    return 1;
}

int HeadsetSound::SetSurround(bool on)
{
    // Surround and noise cancellation change only the view; they are neither stored in the profile
    // nor saved.
    const int result = write(Flow::Playback, sp::kSurround, std::int32_t{on ? 1 : 0}, kSurroundParameter);
    if (result == conf_result::kOk)
        m_view.surround = on;
    return houseResult(result);
}

int HeadsetSound::SetNoiseCancellation(bool on)
{
    const int result = write(Flow::Recording, sp::kNoiseCancellation, std::int32_t{on ? 1 : 0});
    if (result == conf_result::kOk)
        m_view.noiseCancellation = on;
    return houseResult(result);
}

std::vector<std::string> HeadsetSound::takeNotices()
{
    // Hands over the collected notice keys and leaves the list empty, so each notice is reported
    // once.
    return std::exchange(m_notices, {});
}

} // namespace vantorix
