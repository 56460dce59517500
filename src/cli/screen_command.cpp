/*
 * Runs the `screen` command on a keyboard with a screen: importing a picture or animation into a
 * frame list, exporting a frame as a picture or the list as a video, uploading frames with
 * progress, and listing frame names. RunScreen checks the action, the argument count and which
 * options fit it, then passes useScreen to RunDeviceCommand. useScreen checks the device, switches
 * to the requested list (1-based --list, 1 by default), selects a frame when --frame is given, and
 * does the action. Failures print to CliErr with a "vantorix-cli: screen:" prefix and return
 * kExitFailed.
 */
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "cli/cli_commands.h"
#include "cli/cli_output.h"
#include "cli/device_session.h"
#include "devices/quillon_keyboard_device.h"
#include "screen/picture_io.h"

namespace vantorix::cli {
namespace {

// Number of characters in the terminal progress bar.
constexpr int kBarWidth = 30;

void fail(const std::string& message)
{
    std::fprintf(CliErr(), "vantorix-cli: screen: %s\n", message.c_str());
}

// Used for case-insensitive extension checks; the unsigned char parameter keeps tolower defined
// for bytes above 127.
std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// .gif and .avi in any case count as animations; any other file is imported as one picture.
bool isAnimation(const std::filesystem::path& file)
{
    const std::string extension = lower(file.extension().string());
    return extension == ".gif" || extension == ".avi";
}

// None maps to an empty text, and so does a value outside the enum.
const char* importProblem(ImportError error)
{
    switch (error) {
    case ImportError::None:
        return "";
    case ImportError::Unreadable:
        return "the file is not a picture or animation that can be read";
    case ImportError::TooLarge:
        return "the file's pictures are too large";
    case ImportError::NoRoom:
        return "the frame lists are full";
    }
    return "";
}

// Progress as a bar that redraws itself on a terminal, as plain lines in a
// pipe or a file. Run by the program for the tool, the lines go into its one
// reply and reach the tool at the end.
UploadProgress progressPrinter()
{
    std::FILE* out = CliOut();
    // Only a real stdout that is a terminal gets the redrawn bar; captured or redirected output
    // gets plain lines.
    const bool terminal = out == stdout && ::isatty(STDOUT_FILENO) != 0;
    return [terminal, out](std::size_t sent, std::size_t total) {
        // A total of 0 counts as 100% so nothing divides by zero; 3072 of 12288 bytes gives 25%.
        const std::size_t percent = total ? sent * 100 / total : 100;
        if (!terminal) {
            std::fprintf(out, "uploaded %zu of %zu bytes (%zu%%)\n", sent, total, percent);
            std::fflush(out);
            return;
        }
        // At 25% the bar has 25 * 30 / 100 = 7 '#' characters; '\r' redraws the same line, and the
        // newline comes only once sent reaches total.
        const int filled = static_cast<int>(percent * kBarWidth / 100);
        std::fprintf(out, "\r[%s%s] %3zu%% %zu/%zu KiB", std::string(static_cast<std::size_t>(filled), '#').c_str(),
                    std::string(static_cast<std::size_t>(kBarWidth - filled), ' ').c_str(), percent, sent / 1024,
                    total / 1024);
        if (sent == total)
            std::fprintf(out, "\n");
        std::fflush(out);
    };
}

int listFrames(CQuillonKeyboardDevice& keyboard, const ScreenGeometry& geometry)
{
    const FrameStore store = keyboard.frameStore();
    std::fprintf(CliOut(), "screen %dx%d, %d frames in both lists%s\n", geometry.width, geometry.height, geometry.capacity,
                geometry.turned ? ", pictures turned" : "");
    // Lists print 1-based and frames 0-based, the same numbers --list and --frame take; a list
    // that cannot be read prints as empty.
    for (int mode = 0; mode < kScreenModes; ++mode) {
        const auto names = store.readList(mode).value_or(std::vector<std::string>{});
        std::fprintf(CliOut(), "list %d: %zu frame%s\n", mode + 1, names.size(), names.size() == 1 ? "" : "s");
        for (std::size_t i = 0; i < names.size(); ++i)
            std::fprintf(CliOut(), "  %zu  %s\n", i, names[i].c_str());
    }
    return kExitOk;
}

int useScreen(CQuillonUSBDevice& device, const CliOptions& options)
{
    // These indices match the original command line (action, device, file), since the lambda in
    // RunScreen passes the options that still hold the action.
    const std::string& deviceName = options.arguments[1];
    if (device.objectKind() != DeviceKind::Keyboard) {
        fail(deviceName + " has no screen");
        return kExitFailed;
    }
    // Relies on the Keyboard kind check just above.
    auto& keyboard = static_cast<CQuillonKeyboardDevice&>(device);
    KeyboardScreen& screen = keyboard.screen();
    // A keyboard without screen geometry is reported as having no screen.
    const std::optional<ScreenGeometry> geometry = screen.geometry();
    if (!geometry) {
        fail(deviceName + " has no screen");
        return kExitFailed;
    }
    const std::string& action = options.arguments[0];
    if (action == "list")
        return listFrames(keyboard, *geometry);

    const FrameStore store = keyboard.frameStore();
    // --list 1 or 2 becomes mode 0 or 1.
    const int mode = options.screenList.value_or(1) - 1;
    // When ChangeScreenMode reports false, LoadFrames fills the screen from the store instead.
    if (!screen.ChangeScreenMode(mode, store))
        screen.LoadFrames(store);
    // The index is 0-based as listFrames prints it; an index outside the list fails with the
    // list's frame count.
    if (options.screenFrame && !screen.SelectFrame(static_cast<std::size_t>(*options.screenFrame))) {
        fail("list " + std::to_string(mode + 1) + " has " + std::to_string(screen.frameCount()) + " frames");
        return kExitFailed;
    }

    if (action == "import") {
        const std::filesystem::path file = options.arguments[2];
        // A picture takes the list's place, as the page's import does when
        // told to replace; an animation fills the free frames.
        const ImportError error = isAnimation(file) ? screen.ImportFrames(store, file) : screen.ImportImage(store, file, true);
        // A picture replaces the list, while an animation fills the free frames.
        if (error != ImportError::None) {
            fail(file.string() + ": " + importProblem(error));
            return kExitFailed;
        }
        // Reports the list's frame count after the import.
        std::fprintf(CliOut(), "list %d: %zu frame%s\n", mode + 1, screen.frameCount(), screen.frameCount() == 1 ? "" : "s");
        return kExitOk;
    }
    if (action == "export") {
        const std::filesystem::path file = options.arguments[2];
        // The export target is refused before anything is written when ExportTargetProblem names a
        // problem.
        if (const std::string problem = ExportTargetProblem(file); !problem.empty()) {
            fail(problem);
            return kExitFailed;
        }
        // A frame interval of 0 or below falls back to 100.
        const int interval = keyboard.frameInterval() > 0 ? keyboard.frameInterval() : 100;
        // An .avi target in any case gets the list as a video; any other target gets one picture.
        const bool written = lower(file.extension().string()) == ".avi" ? screen.ExportVideo(file, interval)
                                                                         : screen.ExportPicture(file);
        if (!written) {
            fail(file.string() + " could not be written");
            return kExitFailed;
        }
        return kExitOk;
    }
    // upload
    const int result = options.screenFrame ? keyboard.UploadFrame(progressPrinter())
                                           : keyboard.UploadAllFrames(progressPrinter());
    // Only 1 means success; -1 means frames cannot go through a wireless receiver, and anything
    // else is a plain failure. With --frame only the selected frame is uploaded, otherwise all
    // frames are.
    if (result != 1) {
        fail(result == -1 ? "the frames cannot go through the wireless receiver" : "the upload failed");
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace

int RunScreen(const CliOptions& options, HidBackend* backend)
{
    const std::vector<std::string>& args = options.arguments;
    const std::string& action = args[0];
    const bool withFile = action == "import" || action == "export";
    // import and export need action, device and file; upload and list need action and device; any
    // other action is a usage error.
    const bool valid = (withFile && args.size() == 3) || ((action == "upload" || action == "list") && args.size() == 2);
    // --frame fits only upload and export, and --list fits every action except list.
    const bool frameOptionFits = !options.screenFrame || action == "upload" || action == "export";
    const bool listOptionFits = !options.screenList || action != "list";
    if (!valid || !frameOptionFits || !listOptionFits) {
        std::fprintf(CliErr(), "vantorix-cli: screen: use screen import <device> <file> [--list 1|2], "
                             "screen export <device> <file> [--list 1|2] [--frame N], "
                             "screen upload <device> [--list 1|2] [--frame N] or screen list <device>\n");
        return kExitUsage;
    }
    // Captures the original options by reference, not onDevice, so useScreen still finds the
    // action at index 0.
    const DeviceUse use = [&options](CQuillonUSBDevice& device) { return useScreen(device, options); };
    // The device is the command's second argument.
    CliOptions onDevice = options;
    // Drops the action so the device name comes first for RunDeviceCommand.
    onDevice.arguments.erase(onDevice.arguments.begin());
    return RunDeviceCommand(onDevice, *backend, use);
}

} // namespace vantorix::cli
