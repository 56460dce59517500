#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "audio/audio_conf_lib.h"
#include "audio/equaliser_presets.h"
#include "profiles/profile_records.h"

namespace vantorix {

// A headset's sound endpoints kept in memory: one playback endpoint (type 1)
// and one recording endpoint (type 2), each a table of property texts. A
// property reads as what was last written to it (or given with `set`); one
// never given fails to read, as on an endpoint that lacks it. Every write is
// kept in order, so a test sees what the program wrote. For tests and the
// demo; calls may come from any one thread at a time.
class SimulatedConfLib final : public AudioConfLib {
public:
    struct Write {
        Flow flow;
        std::string property;
        std::variant<std::int32_t, float> value;
        std::vector<std::int32_t> parameter;
    };

    // The headset's endpoints with the values a headset starts with: voice
    // effect present, microphone on at 80, monitoring off at 50.
    SimulatedConfLib();

    int ConfLibInit() override;
    void CreateDeviceList() override {}
    int GetDeviceCount(Flow flow, int& count) override;
    int GetDeviceById(Flow flow, int index, EndpointRecord& record) override;
    int PropertyControl(const EndpointRecord& record, std::string_view property, PropertyBuffers& buffers,
                        Direction direction) override;
    PropertySupport Support(const EndpointRecord& record, std::string_view property) const override;

    // The endpoints as a headset left them that last had `settings` and
    // `bands`: a simulated headset keeps what it was last set to.
    void remember(const HeadsetSettings& settings, const EqualiserCurve& bands);

    // --- For tests ----------------------------------------------------------
    void set(Flow flow, std::string_view property, std::string text);
    std::optional<std::string> value(Flow flow, std::string_view property) const;
    // The property is reported missing: reads and writes give kUnsupported.
    void withdraw(std::string_view property);
    // Initialisation fails (no sound server).
    void failInit(bool fail) { m_failInit = fail; }
    // No endpoint of `flow` is listed.
    void removeEndpoints(Flow flow);
    std::vector<Write> writes() const;
    void clearWrites();

private:
    mutable std::mutex m_lock;
    std::map<std::pair<Flow, std::string>, std::string> m_values;
    std::set<std::string, std::less<>> m_withdrawn;
    std::set<Flow> m_absent;
    std::vector<Write> m_writes;
    bool m_failInit = false;
};

} // namespace vantorix
