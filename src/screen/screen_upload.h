#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "devicelink/command_channel.h"

namespace vantorix {

// Told after each part of an upload: bytes sent so far and the whole. On
// the thread that uploads.
using UploadProgress = std::function<void(std::size_t sent, std::size_t total)>;

// What comes before the frames: one frame goes straight in; all frames are
// announced first (command 0x23).
enum class UploadScope { OneFrame, AllFrames };

// Sends frame slots to the keyboard's screen memory from offset 0:
// (PrepareScreenUpload for all frames,) BeginConfig, the slots, EndConfig.
// The slots go in parts of whole pieces, so progress can be told between
// them; the pieces are those of one long transfer, the pause after the
// first one included. The channel's result: 1 when all was sent, the first
// failure otherwise (the transfer ends there; nothing is retried).
int SendScreenSlots(CommandChannel& channel, std::span<const std::uint8_t> slots, UploadScope scope,
                    const UploadProgress& progress = {});

} // namespace vantorix
