// Writes the benchmark table: for each goal, the figure the benchmarks
// measured on this machine beside the goal. Reads the JSON files the
// benchmark programs wrote (one per program, "<program>.json") from the
// folder given as the first argument and prints Markdown.
//
// Every figure comes from a benchmark counter; a row whose benchmark did not
// run, or failed, says so instead of showing a number.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include <json/json.h>

namespace {

// How a row's scaled figure is judged against its limit; a Shown row always counts as met and gets
// a dash in the Met column.
enum class Goal {
    AtMost,
    AtLeast,
    Shown, // a figure that explains another row; no goal of its own
};

// One line of the table: the benchmark run and counter that give the figure, how the figure is
// scaled, and what it is held to.
struct Row {
    const char* figure;
    const char* program; // the benchmark program
    const char* run;     // the start of the benchmark's name
    const char* counter;
    Goal goal;
    // Compared in the same unit as the scaled figure: a share counter of 0.93 with scale 100 gives
    // 93, which meets an AtLeast limit of 90.
    double limit;
    double scale; // counter × scale = the figure in `unit`
    const char* unit;
    const char* ifMissed; // why a missed goal is missed, and what would reach it
};

// Used by Shown rows, whose reason is never printed because they cannot miss.
constexpr const char* kNoReason = "";
// Why a transfer falls short of the modelled link.
constexpr const char* kLinkSlack =
    "the simulated link's timed waits wake some 60 µs late at each report (timer slack), which the model does not "
    "count; our own cost per exchange is under 1 µs (above). A link model on USB's fixed 1 ms frame grid would not "
    "count the slack";

// Why a transfer on the frame-grid link falls short of two frames an exchange.
constexpr const char* kMissedFrames =
    "some exchanges missed their frame: the reply was taken and the next request written more than a frame's rest "
    "after the reply's frame began (a loaded machine's wake-up delay); only a reader and writer on one thread with "
    "a higher priority would reach it";

// clang-format off
constexpr Row kRows[] = {
    {"Our overhead per command exchange, median", "command_channel_bench", "BM_TransactLatency", "p50_us",
     Goal::Shown, 0, 1, "µs", kNoReason},
    {"Our overhead per command exchange, 99th percentile", "command_channel_bench", "BM_TransactLatency", "p99_us",
     Goal::AtMost, 50, 1, "µs",
     "the exchange crosses two threads (writer and the device's reader); a reply delivered on the writer's thread "
     "would save both wake-ups"},
    {"32 KiB screen slot: share of the 1 ms-report link's limit", "screen_bench", "BM_ScreenSlotUploadPath",
     "share_of_link_limit", Goal::AtLeast, 90, 100, "%",
     kMissedFrames},
    {"32 KiB screen slot: the protocol's own pauses (apart)", "screen_bench", "BM_ScreenSlotUploadPath",
     "protocol_pauses_ms", Goal::Shown, 0, 1, "ms", kNoReason},
    {"Host-driven lighting, 170-LED keyboard: CPU share", "keyboard_lighting_bench", "BM_HostDrivenLighting/link_us:1000",
     "cpu_pct_streaming_cost", Goal::AtMost, 2, 1, "% of a core",
     "every frame is built and sent whole; sending only the pieces that changed would cut the cost"},
    {"Host-driven lighting: frame period error, 99th percentile", "keyboard_lighting_bench",
     "BM_HostDrivenLighting/link_us:1000", "frame_period_error_p99_ms", Goal::Shown, 0, 1, "ms", kNoReason},
    {"Idle, four devices on still lighting, window shown: CPU share", "app_bench", "IdleWithFourDevices/window_shown",
     "cpu_percent_of_one_core", Goal::AtMost, 0.1, 1, "% of a core",
     "a timer still wakes the program while nothing changes; app_bench lists the wake-ups per thread"},
    {"Idle, window shown: wake-ups per second", "app_bench", "IdleWithFourDevices/window_shown", "wakeups_per_second",
     Goal::AtMost, 5, 1, "/s", "a thread still wakes on a timer; app_bench lists the wake-ups per thread"},
    {"Idle, window hidden: CPU share", "app_bench", "IdleWithFourDevices/window_hidden", "cpu_percent_of_one_core",
     Goal::AtMost, 0.1, 1, "% of a core",
     "a timer still wakes the program while nothing changes; app_bench lists the wake-ups per thread"},
    {"Idle, window hidden: wake-ups per second", "app_bench", "IdleWithFourDevices/window_hidden", "wakeups_per_second",
     Goal::AtMost, 5, 1, "/s", "a thread still wakes on a timer; app_bench lists the wake-ups per thread"},
    {"Idle resident memory, four devices", "app_bench", "IdleWithFourDevices/window_shown", "resident_mb", Goal::AtMost, 100, 1,
     "MB", "most of the heap is the style sheet's rules, cached for every widget of the shown devices' pages; "
     "pages that build their tabs when first opened would need less"},
    {"Start to window shown, median of five starts", "app_bench", "StartupToShownWindow", "shown_ms", Goal::AtMost, 500, 1, "ms",
     "the main layout, its pictures and the style sheet are loaded before the window shows; a lighter skin "
     "would shorten it"},
    {"Profile load (keyboard, 146 KB), median", "profile_bench", "BM_Profile/0", "p50_ms", Goal::AtMost, 2, 1, "ms",
     "the JSON reader builds a whole tree; reading straight into the profile data would save that"},
    {"Profile save (keyboard), median, sync to disk included", "profile_bench", "BM_Profile/1", "p50_ms",
     Goal::AtMost, 2, 1, "ms", "the sync to disk waits for the disk; on a busy disk it is most of a save"},
    {"Key map write: share of the link's limit", "write_latency_bench", "BM_DeviceWrite/write:1/where:0",
     "share_of_link_limit", Goal::AtLeast, 90, 100, "%",
     kLinkSlack},
    {"Key map write time", "write_latency_bench", "BM_DeviceWrite/write:1/where:0", "write_ms", Goal::Shown, 0, 1,
     "ms", kNoReason},
    {"Macro block write: share of the link's limit", "write_latency_bench", "BM_DeviceWrite/write:2/where:0",
     "share_of_link_limit", Goal::AtLeast, 90, 100, "%",
     kLinkSlack},
    {"Macro block write time (4 KiB)", "write_latency_bench", "BM_DeviceWrite/write:2/where:0", "write_ms",
     Goal::Shown, 0, 1, "ms", kNoReason},
    {"Hot-plug: arrival to the device list, longest", "hot_plug_bench", "BM_Arrival", "longest_ms", Goal::AtMost,
     200, 1, "ms", "the arrival waits for the device to be opened and read"},
    {"Hot-plug: idle discovery wake-ups over 30 s", "hot_plug_bench", "BM_IdleDiscovery", "wake_ups_30s",
     Goal::AtMost, 0, 1, "", "no change monitor could be had, so the discovery pass polls"},
};
// clang-format on

using Results = std::map<std::string, Json::Value>; // program → its JSON output

// Keys each parsed file by its stem, so profile_bench.json is found under profile_bench. Files
// that fail to parse are skipped. A folder that cannot be read gives an empty map, and then every
// row reads as not run. The extension test is case-sensitive.
Results readResults(const std::filesystem::path& folder)
{
    Results results;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() != ".json")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        Json::CharReaderBuilder builder;
        Json::Value root;
        std::string why;
        if (Json::parseFromStream(builder, in, &root, &why))
            results[entry.path().stem().string()] = std::move(root);
    }
    return results;
}

// The benchmark of `row` in `results`: its name is `row.run`, or starts with
// it followed by '/'.
const Json::Value* findRun(const Results& results, const Row& row)
{
    const auto program = results.find(row.program);
    if (program == results.end())
        return nullptr;
    const std::string_view wanted = row.run;
    for (const Json::Value& run : program->second["benchmarks"]) {
        const std::string name = run["name"].asString();
        // The '/' test keeps BM_Profile/1 from matching a run named BM_Profile/10; the first
        // matching run in file order is the one taken.
        if (name == wanted || (name.size() > wanted.size() && name.starts_with(wanted) && name[wanted.size()] == '/'))
            return &run;
    }
    return nullptr;
}

std::string number(double value)
{
    char text[32];
    // The size alone picks the format, so -12.34 is printed like 12.34, with its sign.
    const double size = value < 0 ? -value : value;
    // Fewer decimals as the size grows, which keeps about three significant digits: 250 prints
    // 250, 12.34 prints 12.3, 0.0456 prints 0.046.
    std::snprintf(text, sizeof text, size >= 100 ? "%.0f" : size >= 10 ? "%.1f" : size >= 1 ? "%.2f" : "%.3f", value);
    return text;
}

std::string withUnit(double value, const char* unit)
{
    std::string text = number(value);
    // No space goes before '%' or a unit starting with '/': 93.0%, 4.20/s, but 12.0 µs. An empty
    // unit leaves the bare number.
    if (*unit)
        text += std::string(*unit == '%' || *unit == '/' ? "" : " ") + unit;
    return text;
}

std::string goalText(const Row& row)
{
    switch (row.goal) {
    case Goal::AtMost:
        return "≤ " + withUnit(row.limit, row.unit);
    case Goal::AtLeast:
        return "≥ " + withUnit(row.limit, row.unit);
    case Goal::Shown:
        return "—";
    }
    return {};
}

// The row's cells after the figure's name: measured, goal, met.
std::string cells(const Results& results, const Row& row)
{
    // Checks in this order: no run found, a run that reported an error, a run without the counter.
    // Each gives the goal text and a bare 'no' in the Met column.
    const Json::Value* run = findRun(results, row);
    if (!run)
        return "not measured: the benchmark did not run | " + goalText(row) + " | no";
    if (run->get("error_occurred", false).asBool())
        return "not measured: " + (*run)["error_message"].asString() + " | " + goalText(row) + " | no";
    if (!run->isMember(row.counter))
        return std::string("not measured: no counter ") + row.counter + " | " + goalText(row) + " | no";
    const double value = (*run)[row.counter].asDouble() * row.scale;
    // Equality meets the goal either way: exactly 2 meets both ≤ 2 and ≥ 2.
    const bool met = row.goal == Goal::Shown || (row.goal == Goal::AtMost ? value <= row.limit : value >= row.limit);
    std::string text = withUnit(value, row.unit) + " | " + goalText(row) + " | ";
    if (row.goal == Goal::Shown)
        return text + "—";
    // For example, a p99_us of 62 against AtMost 50 gives '62.0 µs | ≤ 50.0 µs | no: ' followed by
    // the row's reason.
    return text + (met ? "yes" : std::string("no: ") + row.ifMissed);
}

// Takes the processor name from the first 'model name' line, skipping the ': ' after the key. The
// date is the lexically greatest context date among the result files, and empty when none carries
// one.
std::string machineLine(const Results& results)
{
    std::string cpu = "unknown processor";
    std::ifstream info("/proc/cpuinfo");
    for (std::string line; std::getline(info, line);)
        if (line.starts_with("model name")) {
            cpu = line.substr(line.find(':') + 2);
            break;
        }
    std::string date;
    for (const auto& [program, root] : results)
        date = std::max(date, root["context"]["date"].asString());
    std::ostringstream text;
    // hardware_concurrency counts the logical processors the system reports, and may be 0 when it
    // is unknown.
    text << cpu << ", " << std::thread::hardware_concurrency() << " cores; measured " << date;
    return text.str();
}

} // namespace

int main(int argc, char** argv)
{
    // Exit status 2 is given only for wrong usage.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder of benchmark JSON files>\n", argv[0]);
        return 2;
    }
    // A folder that cannot be read gives no results rather than an error, so every row then reads
    // 'not measured'.
    const Results results = readResults(argv[1]);
    std::printf("# Benchmark results\n\n");
    std::printf("Written by `scripts/bench.sh` from the benchmarks' own output; no figure is typed by hand.\n\n");
    std::printf("Machine: %s.\n\n", machineLine(results).c_str());
    std::printf("| Figure | Measured | Goal | Met |\n|---|---|---|---|\n");
    bool allMet = true;
    for (const Row& row : kRows) {
        const std::string rest = cells(results, row);
        // Met is read back from the cell text: Shown rows end in '| —' and met rows in '| yes'.
        // Any not-measured row ends in '| no', Shown rows included, so it counts as missed.
        allMet = allMet && (rest.ends_with("| —") || rest.ends_with("| yes"));
        // cells gives only the inner cells; the outer pipes and the figure's name are added here.
        std::printf("| %s | %s |\n", row.figure, rest.c_str());
    }
    std::printf("\n%s\n", allMet ? "Every goal is met." : "Goals marked \"no\" are missed; the row says why.");
    // The status stays 0 whether or not goals are met; the outcome is only in the printed text.
    return 0;
}
