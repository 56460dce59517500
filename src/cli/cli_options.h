#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantorix::cli {

// What `lighting` is asked to change; every value is already in its range,
// except the effect, whose range is the device's own effect list.
struct LightingOptions {
    std::optional<int> effect;          // --effect N
    std::optional<int> brightness;      // --brightness 0-4
    std::optional<int> speed;           // --speed 0-4
    std::optional<int> direction;       // --direction 0|1
    std::optional<std::uint32_t> colour; // --colour RRGGBB, as 0xRRGGBB
    std::optional<bool> multicolour;    // --multicolour on|off

    bool any() const { return effect || brightness || speed || direction || colour || multicolour; }
};

// What `sound set` is asked to change; every value is already in its range.
struct SoundOptions {
    std::optional<int> eq;                     // --eq 1-13
    std::vector<std::pair<int, int>> bands;    // --band I=V (I 0-9, V -20..20), in order
    std::optional<bool> mic;                   // --mic on|off
    std::optional<int> micLevel;               // --mic-level 0-100
    std::optional<bool> monitor;               // --monitor on|off
    std::optional<int> monitorLevel;           // --monitor-level 0-100
    std::optional<int> voice;                  // --voice 0-4 (0: off)

    bool any() const { return eq || !bands.empty() || mic || micLevel || monitor || monitorLevel || voice; }
};

// What `dpi` is asked to change; stages are numbered 1-5 as the page shows
// them. The DPI is checked against the sensor's range once the mouse is
// known; the polling rate against the mouse's options.
struct DpiOptions {
    std::optional<int> stage;                             // --stage N
    std::optional<int> dpi;                               // --dpi V
    std::optional<int> active;                            // --active N
    std::vector<std::pair<int, bool>> stageOn;            // --stage-on N on|off, in order
    std::vector<std::pair<int, std::uint32_t>> colours;   // --stage-colour N RRGGBB, in order
    std::optional<int> pollingRate;                       // --polling-rate HZ

    bool any() const { return stage || dpi || active || !stageOn.empty() || !colours.empty() || pollingRate; }
};

// The command line as written; which command takes which option is the
// command table's business.
struct CliOptions {
    std::optional<std::string> simulatedProducts; // --simulate ("all") or --simulate=<list>
    std::string command;                          // list, info, watch, hid-caps, help, ...
    std::vector<std::string> arguments;           // after the command
    std::vector<int> argumentAt;                  // where each argument stands in argv
    std::optional<double> seconds;                // --seconds N
    bool raw = false;                             // --raw
    std::optional<std::string> server;            // --server URL
    bool json = false;                            // --json
    bool yes = false;                             // --yes: a question the command would ask is answered yes
    std::optional<int> screenList;                // --list 1|2
    std::optional<int> screenFrame;               // --frame N
    bool help = false;                            // -h, --help
    bool version = false;                         // --version
    LightingOptions lighting;
    SoundOptions sound;
    DpiOptions dpi;
};

// Parses the command line; nullopt and a message in `error` when it is not
// well formed. With -h, --help or --version no command is needed.
std::optional<CliOptions> ParseCliOptions(int argc, char** argv, std::string* error);

} // namespace vantorix::cli
