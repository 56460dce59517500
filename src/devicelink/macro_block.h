#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vantorix {

// The macro block (command 0x15) and the recoil block (0x17), all numbers
// little-endian:
//   0-1    signature 0x55AA
//   2-3    total size in bytes
//   4-5    record count N
//   6-15   0
//   16     N offsets (u16) of the records from the block's start, in upload order
//   then   N records: event count E (u16), 2 zero bytes, E events of 4 bytes
// Size = 16 + 6N + 4 * (sum of E).
namespace macro_block {

constexpr std::uint16_t kSignature = 0x55AA;
constexpr std::size_t kSignatureAt = 0;
constexpr std::size_t kTotalSizeAt = 2;
constexpr std::size_t kCountAt = 4;
constexpr std::size_t kOffsetsAt = 16; // bytes 6-15 are reserved and stay 0
constexpr std::size_t kHeaderSize = kOffsetsAt;
constexpr std::size_t kOffsetSize = 2;

// A record: its event count, two reserved bytes, then its events.
constexpr std::size_t kRecordCountAt = 0;
constexpr std::size_t kRecordHeaderSize = 4;

// An event: delay (u16), type with the key-down bit, button.
constexpr std::size_t kEventSize = 4;
constexpr std::size_t kEventDelayAt = 0;
constexpr std::size_t kEventTypeAt = 2;
constexpr std::size_t kEventButtonAt = 3;
constexpr std::uint8_t kKeyDownBit = 0x80;

// The recoil block always holds this many patterns.
constexpr std::size_t kRecoilPatterns = 4;

} // namespace macro_block

// One macro or recoil event as the device replays it.
enum class KeyAction : std::uint8_t { Up, Down };

struct MacroEvent {
    std::uint16_t delay = 0; // milliseconds before the event
    std::uint8_t type = 0;   // the kind of input; the device keeps 7 bits of it
    KeyAction action = KeyAction::Up;
    std::uint8_t button = 0;

    constexpr bool operator==(const MacroEvent&) const = default;
};

using MacroEvents = std::vector<MacroEvent>;

// The size the block of these records takes.
std::size_t MacroBlockSize(std::span<const MacroEvents> records);

// 0 when a block of `size` bytes fits `capacity`; otherwise 1 + the excess in
// whole events, the count the user is shown.
int MacroBlockOverflow(std::size_t size, std::size_t capacity);

// The block of these records in upload order; nullopt when a size or count
// does not fit its 16-bit field.
std::optional<std::vector<std::uint8_t>> EncodeMacroBlock(std::span<const MacroEvents> records);

// The recoil block: the four patterns, in the same layout.
std::optional<std::vector<std::uint8_t>> EncodeRecoilBlock(
    std::span<const MacroEvents, macro_block::kRecoilPatterns> patterns);

} // namespace vantorix
