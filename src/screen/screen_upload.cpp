/*
 * Sends the screen slots through the channel in parts and reports progress as each part is
 * accepted.
 */
#include "screen_upload.h"

#include <algorithm>

#include "devicelink/config_sequence.h"

namespace vantorix {
namespace {

// Pieces per part between two progress reports: small enough that the
// display moves smoothly, large enough that reporting costs nothing.
constexpr std::size_t kPiecesPerPart = 64;

} // namespace

int SendScreenSlots(CommandChannel& channel, std::span<const std::uint8_t> slots, UploadScope scope,
                    const UploadProgress& progress)
{
    if (!channel.isOpen())
        return CommandResult::NoReply;
    if (scope == UploadScope::AllFrames) {
        // Only a full upload announces itself, and it does so before the config sequence opens; if
        // that fails, the call ends.
        if (const int prepared = channel.PrepareScreenUpload(); prepared != CommandResult::Ok)
            return prepared;
    }
    return RunConfigSequence(channel, [&] {
        // With a chunk size of 64, a part is 4096 bytes, so 10000 slot bytes go as 4096, 4096 and
        // 1808.
        const std::size_t part = std::size_t{channel.chunkSize()} * kPiecesPerPart;
        int result = CommandResult::Ok;
        if (progress)
            progress(0, slots.size());
        // The loop stops after the first part that fails. Empty slots report 0 of 0 and write
        // nothing.
        for (std::size_t at = 0; at < slots.size() && result == CommandResult::Ok; at += part) {
            const std::size_t length = std::min(part, slots.size() - at);
            result = channel.WriteScreenData(slots.subspan(at, length), static_cast<std::uint32_t>(at));
            if (result == CommandResult::Ok && progress)
                progress(at + length, slots.size());
        }
        return result;
    });
}

} // namespace vantorix
