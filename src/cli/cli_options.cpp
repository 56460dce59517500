/*
 * Parses the tool's command line in one pass over argv. Options that take values are found in two
 * tables, kValueOptions and kPairOptions. Each entry's take function checks the range and writes
 * the value into CliOptions, so every number is already in range once parsing succeeds. The first
 * word that is not an option becomes the command, and later ones become arguments with their argv
 * positions. Which command accepts which option is not checked here.
 */
#include "cli_options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace vantorix::cli {

namespace {

// Text after this prefix is kept as the product list, unparsed.
constexpr std::string_view kSimulateWith = "--simulate=";
// A day: longer watches are run without --seconds.
constexpr double kMaxSeconds = 24 * 60 * 60;
// The panel's brightness and speed sliders run 0-4.
constexpr int kMaxLevel = 4;
// Effect lists are far shorter; this only keeps the number sane before the
// device's own list is known.
constexpr int kMaxEffect = 255;

// A whole decimal number in [low, high], nothing before or after it.
std::optional<int> wholeNumber(std::string_view text, int low, int high)
{
    // from_chars accepts no leading space or plus sign: "5" passes, while "+5", " 5" and "5x"
    // fail. An out-of-range value gives result_out_of_range, and empty text (a missing value)
    // fails too.
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

bool takeSeconds(std::string_view text, CliOptions& options)
{
    // strtod needs a NUL-terminated string, which a string_view does not promise.
    const std::string copy(text);
    char* end = nullptr;
    const double seconds = std::strtod(copy.c_str(), &end);
    // end == start means no number, and a non-NUL *end means trailing text. isfinite rejects the
    // "inf" and "nan" that strtod accepts. "1.5" and "1e3" (1000) pass.
    if (end == copy.c_str() || *end != '\0' || !std::isfinite(seconds) || seconds < 0 || seconds > kMaxSeconds)
        return false;
    options.seconds = seconds;
    return true;
}

// One instance per field and range; the value table binds them. On failure the field is also reset
// to nullopt.
template <std::optional<int> LightingOptions::*Field, int Low, int High>
bool takeNumber(std::string_view text, CliOptions& options)
{
    // Assignment means a repeated option keeps only its last value.
    options.lighting.*Field = wholeNumber(text, Low, High);
    return (options.lighting.*Field).has_value();
}

template <std::optional<int> CliOptions::*Field, int Low, int High>
bool takeOption(std::string_view text, CliOptions& options)
{
    options.*Field = wholeNumber(text, Low, High);
    return (options.*Field).has_value();
}

// Six hexadecimal digits RRGGBB.
std::optional<std::uint32_t> colourOf(std::string_view text)
{
    std::uint32_t colour = 0;
    // Base 16 accepts either letter case but no "0x" prefix; "FF8000" gives 0xFF8000, and "ff00"
    // fails the length check.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), colour, 16);
    if (text.size() != 6 || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return colour;
}

bool takeColour(std::string_view text, CliOptions& options)
{
    options.lighting.colour = colourOf(text);
    return options.lighting.colour.has_value();
}

bool takeServer(std::string_view text, CliOptions& options)
{
    // Only the scheme is checked; the rest of the address is kept as written.
    if (!text.starts_with("http://") && !text.starts_with("https://"))
        return false;
    options.server = std::string(text);
    return true;
}

bool takeSwitch(std::string_view text, CliOptions& options)
{
    if (text != "on" && text != "off")
        return false;
    options.lighting.multicolour = text == "on";
    return true;
}

template <std::optional<int> SoundOptions::*Field, int Low, int High>
bool takeSoundNumber(std::string_view text, CliOptions& options)
{
    options.sound.*Field = wholeNumber(text, Low, High);
    return (options.sound.*Field).has_value();
}

template <std::optional<bool> SoundOptions::*Field>
bool takeSoundSwitch(std::string_view text, CliOptions& options)
{
    // Only the exact words on and off are accepted; "ON" or "1" fail.
    if (text != "on" && text != "off")
        return false;
    options.sound.*Field = text == "on";
    return true;
}

// "I=V": band I (0-9) to V (-20..20).
bool takeBand(std::string_view text, CliOptions& options)
{
    // Splits at the first '=': "3=-5" gives band 3 at -5, while "3=" or "=5" fail on the empty
    // half.
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos)
        return false;
    const std::optional<int> band = wholeNumber(text.substr(0, equals), 0, 9);
    const std::optional<int> value = wholeNumber(text.substr(equals + 1), -20, 20);
    if (!band || !value)
        return false;
    // Appended rather than replaced, so every --band is kept in command-line order.
    options.sound.bands.emplace_back(*band, *value);
    return true;
}

template <std::optional<int> DpiOptions::*Field, int Low, int High>
bool takeDpiNumber(std::string_view text, CliOptions& options)
{
    options.dpi.*Field = wholeNumber(text, Low, High);
    return (options.dpi.*Field).has_value();
}

constexpr int kStages = 5;
// Any number: the mouse's own range is checked once it is known, and named
// when the value is refused.
constexpr int kMaxDpi = std::numeric_limits<int>::max();

bool takeStageOn(std::string_view stage, std::string_view state, CliOptions& options)
{
    // Both values must be valid; "6 on" fails on the stage.
    const std::optional<int> n = wholeNumber(stage, 1, kStages);
    if (!n || (state != "on" && state != "off"))
        return false;
    options.dpi.stageOn.emplace_back(*n, state == "on");
    return true;
}

bool takeStageColour(std::string_view stage, std::string_view text, CliOptions& options)
{
    const std::optional<int> n = wholeNumber(stage, 1, kStages);
    const std::optional<std::uint32_t> colour = colourOf(text);
    if (!n || !colour)
        return false;
    options.dpi.colours.emplace_back(*n, *colour);
    return true;
}

// An option followed by two values.
struct PairOption {
    std::string_view name;
    std::string_view expects;
    bool (*take)(std::string_view first, std::string_view second, CliOptions& options);
};

// Options that take two values; the take function gets both words.
constexpr PairOption kPairOptions[] = {
    {"--stage-on", "a stage from 1 to 5 and on or off", takeStageOn},
    {"--stage-colour", "a stage from 1 to 5 and a colour RRGGBB", takeStageColour},
};

const PairOption* findPairOption(std::string_view name)
{
    for (const PairOption& option : kPairOptions)
        if (option.name == name)
            return &option;
    return nullptr;
}

// An option followed by its value; `expects` is what the error names.
struct ValueOption {
    std::string_view name;
    std::string_view expects;
    bool (*take)(std::string_view text, CliOptions& options);
};

// Each expects text is what the error names, so it must stay in step with the range bound into the
// take function next to it.
constexpr ValueOption kValueOptions[] = {
    {"--seconds", "a number from 0 to 86400", takeSeconds},
    {"--effect", "an effect number from 0 to 255", takeNumber<&LightingOptions::effect, 0, kMaxEffect>},
    {"--brightness", "a level from 0 to 4", takeNumber<&LightingOptions::brightness, 0, kMaxLevel>},
    {"--speed", "a level from 0 to 4", takeNumber<&LightingOptions::speed, 0, kMaxLevel>},
    {"--direction", "0 or 1", takeNumber<&LightingOptions::direction, 0, 1>},
    {"--colour", "a colour as six hexadecimal digits RRGGBB", takeColour},
    {"--multicolour", "on or off", takeSwitch},
    {"--server", "an http:// or https:// address", takeServer},
    {"--list", "1 or 2", takeOption<&CliOptions::screenList, 1, 2>},
    {"--frame", "a frame number from 0 to 255", takeOption<&CliOptions::screenFrame, 0, 255>},
    {"--eq", "an equaliser type from 1 to 13", takeSoundNumber<&SoundOptions::eq, 1, 13>},
    {"--band", "I=V: a band from 0 to 9 and a value from -20 to 20", takeBand},
    {"--mic", "on or off", takeSoundSwitch<&SoundOptions::mic>},
    {"--mic-level", "a level from 0 to 100", takeSoundNumber<&SoundOptions::micLevel, 0, 100>},
    {"--monitor", "on or off", takeSoundSwitch<&SoundOptions::monitor>},
    {"--monitor-level", "a level from 0 to 100", takeSoundNumber<&SoundOptions::monitorLevel, 0, 100>},
    {"--voice", "a voice effect from 0 (off) to 4", takeSoundNumber<&SoundOptions::voice, 0, 4>},
    {"--stage", "a stage from 1 to 5", takeDpiNumber<&DpiOptions::stage, 1, kStages>},
    {"--dpi", "a DPI value", takeDpiNumber<&DpiOptions::dpi, 0, kMaxDpi>},
    {"--active", "a stage from 1 to 5", takeDpiNumber<&DpiOptions::active, 1, kStages>},
    {"--polling-rate", "a polling rate in Hz", takeDpiNumber<&DpiOptions::pollingRate, 1, kMaxDpi>},
};

// Exact-match search, so "--eq=3" is not found and falls through to unknown option.
const ValueOption* findValueOption(std::string_view name)
{
    for (const ValueOption& option : kValueOptions)
        if (option.name == name)
            return &option;
    return nullptr;
}

} // namespace

std::optional<CliOptions> ParseCliOptions(int argc, char** argv, std::string* error)
{
    CliOptions options;
    // Starts at 1 because argv[0] is the program.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // The bare form is tested before the prefix, which needs the '='.
        if (arg == "--simulate") {
            options.simulatedProducts = "all";
        } else if (arg.starts_with(kSimulateWith)) {
            options.simulatedProducts = std::string(arg.substr(kSimulateWith.size()));
        } else if (const ValueOption* valued = findValueOption(arg)) {
            // The next word is always taken as the value, even one starting with '-': "--speed
            // --raw" fails on "--raw". At the end of argv the value is empty and the option fails.
            const std::string_view text = i + 1 < argc ? std::string_view(argv[++i]) : std::string_view();
            if (!valued->take(text, options)) {
                *error = std::string(arg) + " needs " + std::string(valued->expects);
                // With no value there is nothing to quote, so the message ends at what is
                // expected.
                if (!text.empty())
                    *error += ", not '" + std::string(text) + "'";
                return std::nullopt;
            }
        } else if (const PairOption* pair = findPairOption(arg)) {
            const std::string_view first = i + 1 < argc ? std::string_view(argv[++i]) : std::string_view();
            // When only one word remains, second stays empty and take refuses it.
            const std::string_view second = i + 1 < argc ? std::string_view(argv[++i]) : std::string_view();
            if (!pair->take(first, second, options)) {
                *error = std::string(arg) + " needs " + std::string(pair->expects);
                if (!first.empty())
                    *error += ", not '" + std::string(first) + (second.empty() ? "" : " " + std::string(second)) + "'";
                return std::nullopt;
            }
        } else if (arg == "--raw") {
            options.raw = true;
        } else if (arg == "--json") {
            options.json = true;
        } else if (arg == "--yes") {
            options.yes = true;
        } else if (arg == "-h" || arg == "--help") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg.starts_with("-") && arg.size() > 1) {
            *error = "unknown option " + std::string(arg);
            return std::nullopt;
        } else if (options.command.empty()) {
            options.command = arg;
        } else {
            options.arguments.emplace_back(arg);
            // Kept in step with arguments: entry k is argv's index of arguments[k].
            options.argumentAt.push_back(i);
        }
    }
    // -h, --help and --version are the only ways to run without a command.
    if (options.command.empty() && !options.help && !options.version) {
        *error = "no command given";
        return std::nullopt;
    }
    return options;
}

} // namespace vantorix::cli
