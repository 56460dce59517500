/*
 * Serialises macro and recoil event lists into the block layout set out in the header.
 * MacroBlockSize gives the byte count that EncodeMacroBlock allocates and fills.
 * MacroBlockOverflow turns an oversize block against the device's capacity into the count shown to
 * the user.
 */
#include "macro_block.h"

#include <limits>

namespace vantorix {

namespace mb = macro_block;

namespace {

// Each record adds at least 6 bytes, so a total size within this bound also keeps the record
// count, every offset and every event count within 16 bits.
constexpr std::size_t kMaxField = std::numeric_limits<std::uint16_t>::max();

void putU16(std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t value)
{
    bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

void putEvent(std::vector<std::uint8_t>& bytes, std::size_t at, const MacroEvent& event)
{
    putU16(bytes, at + mb::kEventDelayAt, event.delay);
    const std::uint8_t down = event.action == KeyAction::Down ? mb::kKeyDownBit : 0;
    // The key-down bit comes from the action alone: type 0x85 with action Up goes out as 0x05.
    bytes[at + mb::kEventTypeAt] = static_cast<std::uint8_t>((event.type & ~mb::kKeyDownBit) | down);
    bytes[at + mb::kEventButtonAt] = event.button;
}

} // namespace

std::size_t MacroBlockSize(std::span<const MacroEvents> records)
{
    std::size_t size = mb::kHeaderSize + records.size() * (mb::kOffsetSize + mb::kRecordHeaderSize);
    for (const MacroEvents& record : records)
        size += record.size() * mb::kEventSize;
    return size;
}

int MacroBlockOverflow(std::size_t size, std::size_t capacity)
{
    if (size <= capacity)
        return 0;
    // Whole events over, rounded down, plus one: 4 or 5 bytes over both give 2. The result is
    // capped at the largest int.
    const std::size_t excessEvents = (size - capacity) / mb::kEventSize;
    return excessEvents >= static_cast<std::size_t>(std::numeric_limits<int>::max())
        ? std::numeric_limits<int>::max()
        : static_cast<int>(excessEvents) + 1;
}

std::optional<std::vector<std::uint8_t>> EncodeMacroBlock(std::span<const MacroEvents> records)
{
    const std::size_t size = MacroBlockSize(records);
    if (size > kMaxField)
        return std::nullopt;
    std::vector<std::uint8_t> block(size, 0);
    putU16(block, mb::kSignatureAt, mb::kSignature);
    putU16(block, mb::kTotalSizeAt, size);
    putU16(block, mb::kCountAt, records.size());

    // Records start right after the offset table, and each later record begins where the previous
    // one's last event ended.
    std::size_t record = mb::kOffsetsAt + records.size() * mb::kOffsetSize;
    for (std::size_t i = 0; i < records.size(); ++i) {
        putU16(block, mb::kOffsetsAt + i * mb::kOffsetSize, record);
        putU16(block, record + mb::kRecordCountAt, records[i].size());
        std::size_t event = record + mb::kRecordHeaderSize;
        for (const MacroEvent& each : records[i]) {
            putEvent(block, event, each);
            event += mb::kEventSize;
        }
        record = event;
    }
    return block;
}

std::optional<std::vector<std::uint8_t>> EncodeRecoilBlock(
    std::span<const MacroEvents, macro_block::kRecoilPatterns> patterns)
{
    return EncodeMacroBlock(patterns);
}

} // namespace vantorix
