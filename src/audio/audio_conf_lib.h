#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vantorix {

// Which endpoints a listing or a record is about.
enum class Flow { Playback = 0, Recording = 1 };

// The endpoint types the headset's endpoints are chosen by.
namespace endpoint_type {
inline constexpr std::uint32_t kSpeakers = 1;   // the first choice for playback
inline constexpr std::uint32_t kMicrophone = 2; // the recording endpoint
inline constexpr std::uint32_t kHeadphones = 4;
inline constexpr std::uint32_t kDigital = 7;
inline constexpr std::uint32_t kHeadset = 12;
} // namespace endpoint_type

// One audio endpoint as the library names it: four words as GetDeviceById
// gives them, then the three feature fields read from "GetSupportFeature"
// (its fields 0, 4 and 6).
struct EndpointRecord {
    static constexpr std::size_t kTypeWord = 1;
    static constexpr std::size_t kUsableWord = 3;

    std::array<std::uint32_t, 4> words{}; // word 0 is the library's own handle
    std::array<int, 3> features{};

    std::uint32_t type() const { return words[kTypeWord]; }
    bool usable() const { return words[kUsableWord] == 1; }
    // A record whose type is below 1 stands for "no such endpoint".
    bool present() const { return type() >= 1; }
};

// What a property exchange carries. A read answers with decimal text in
// `text`; a write takes `value` (a 32-bit integer or float). `parameter` is
// the optional parameter record (empty: none).
struct PropertyBuffers {
    std::variant<std::int32_t, float> value{0};
    std::vector<std::int32_t> parameter;
    std::string text;
};

enum class Direction { Read = 0, Write = 1 };

// Why a property cannot be used: the page shows its controls disabled and
// says why in their tool tips.
enum class PropertySupport {
    Available,
    NoEndpoint,      // the headset's endpoint is not there (or nothing was found)
    NoServer,        // no sound server answered
    NotOnThisServer, // the sound server has no such control (equaliser, effects)
};

namespace conf_result {
inline constexpr int kOk = 0;
inline constexpr int kFailed = -1;      // the call was made and did not work
inline constexpr int kUnsupported = -2; // the property does not exist here
} // namespace conf_result

// The headset's sound configuration library: the audio endpoints of the
// headset and their named properties. Results are 0 on success, else one of
// conf_result. Every call may block on the sound server for a bounded time
// (a few seconds at most), so none is made on the window's thread.
class AudioConfLib {
public:
    virtual ~AudioConfLib() = default;

    // Connects to the sound server: 0 on success.
    virtual int ConfLibInit() = 0;
    // Takes the list of endpoints that later calls index.
    virtual void CreateDeviceList() = 0;
    // The number of endpoints of `flow` in the list; 0 on success.
    virtual int GetDeviceCount(Flow flow, int& count) = 0;
    // The record of endpoint `index` of `flow`; 0 on success.
    virtual int GetDeviceById(Flow flow, int index, EndpointRecord& record) = 0;
    // Reads (into buffers.text) or writes (from buffers.value) `property` of
    // `record`. 0 on success; conf_result::kUnsupported for a property this
    // library cannot provide.
    virtual int PropertyControl(const EndpointRecord& record, std::string_view property, PropertyBuffers& buffers,
                                Direction direction) = 0;
    // Whether `property` of `record` can be used, and if not, why.
    virtual PropertySupport Support(const EndpointRecord& record, std::string_view property) const = 0;
};

} // namespace vantorix
