#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace vantorix::audio_capture {

// How the program and its capture companion (vantorix-audio-capture) find
// each other on the session bus. The companion owns the service name; the
// program owns its own name ("org.vantorix.Vantorix"), and the companion
// takes commands only from whoever owns that name.
inline constexpr char kService[] = "org.vantorix.AudioCapture";
inline constexpr char kPath[] = "/org/vantorix/AudioCapture";
inline constexpr char kInterface[] = "org.vantorix.AudioCapture";
inline constexpr char kProgramService[] = "org.vantorix.Vantorix";
inline constexpr char kProgramName[] = "vantorix-audio-capture";

// The method carrying a command, with its number and value, and the method
// and signal carrying a data block with its kind.
inline constexpr char kCommandMethod[] = "AudioCapture";
inline constexpr char kCopyDataMember[] = "CopyData";

// The commands, by number. The program sends 0, 3, 1 when it starts the
// companion, 2, 4, 5 when it closes, and 6 to 8 while the user moves the
// colour sliders.
enum class Command : int {
    Register = 0,       // the caller becomes the one that gets the level data
    StartRecording = 1, // record the default output's monitor
    StopRecording = 2,
    StartSending = 3,   // send level data to the registered caller
    StopSending = 4,
    Quit = 5,
    SetRed = 6, // value 0..255
    SetGreen = 7,
    SetBlue = 8,
};
inline constexpr int kCommandCount = 9;

// Command replies: 1 done, 0 refused (unknown number, a caller other than
// the program, or recording that could not start).
inline constexpr int kDone = 1;
inline constexpr int kRefused = 0;

// The order the program sends commands in.
inline constexpr std::array<Command, 3> kStartCommands = {Command::Register, Command::StartSending,
                                                          Command::StartRecording};
inline constexpr std::array<Command, 3> kStopCommands = {Command::StopRecording, Command::StopSending,
                                                         Command::Quit};

// Data block kinds.
inline constexpr int kSpectrumData = 1;   // companion -> program: kSpectrumSize levels
inline constexpr int kLevelsData = 2;     // companion -> program: kLevelCount band levels
inline constexpr int kStyleColourData = 10; // program -> companion: kStyleColourSize values

// The spectrum: level i is the frequency kBinHz * i; each level is
// 0 (silence, -kFloorDb dBFS and below) .. kFullScale (a full-scale sine).
inline constexpr int kSpectrumSize = 500;
inline constexpr int kFullScale = 8192;
inline constexpr int kSampleRate = 44100;
inline constexpr int kFrameSamples = 1024;
inline constexpr double kBinHz = static_cast<double>(kSampleRate) / kFrameSamples;
inline constexpr double kFloorDb = 90.0;

// The band levels: the loudest spectrum level within each band, same scale.
inline constexpr int kLevelCount = 6;
struct Band {
    int lowHz;  // inclusive
    int highHz; // exclusive
};
inline constexpr std::array<Band, kLevelCount> kBands = {{
    {20, 150},     // bass
    {150, 400},    // low middle
    {400, 1600},   // middle
    {1600, 4000},  // high middle
    {4000, 10000}, // presence
    {10000, 20000} // air
}};

// The band a frequency falls in; nothing outside the bands.
constexpr std::optional<int> bandOf(double hz)
{
    for (int b = 0; b < kLevelCount; ++b)
        if (hz >= kBands[b].lowHz && hz < kBands[b].highHz)
            return b;
    return std::nullopt;
}

// The style colour block: red, green, blue, then seven zero values (forty
// bytes as 32-bit values).
inline constexpr int kStyleColourSize = 10;

} // namespace vantorix::audio_capture
