/*
 * Sends 64-byte command reports to one device over its wired HID interface or its receiver's
 * interface, and reads the replies. Command methods describe a transfer as a PiecePlan; runPieces
 * cuts it into pieces, fills offset and payload, seals each request and hands it to exchange,
 * which writes and reads under the I/O lock. Commands without payload go through bareExchange and
 * simpleCommand. Atomics shared by all threads hold the open flag, the selected interface, the
 * piece size, the key map length and the busy flag. Until Attach succeeds, every exchange and
 * chunked command returns NoReply without sending anything.
 */
#include "command_channel.h"

#include <algorithm>
#include <string>
#include <thread>

#include "platform/debug_line.h"

namespace vantorix {

namespace cr = command_report;

namespace {

// Piece sizes SelectInterface stores in m_chunkSize: 56 for the wired interface, 24 for the
// receiver.
constexpr std::uint8_t kWiredChunk = 56;
constexpr std::uint8_t kReceiverChunk = 24;
// Exclusive ends of the 16- and 24-bit offset fields: base 0xFFF0 with 32 bytes would end at
// 0x10010, above 0x10000, so runPieces refuses it.
constexpr std::uint32_t kOffsetLimit16 = 0x10000;
constexpr std::uint32_t kOffsetLimit24 = 0x1000000;

// HidDevice Read and Write take their time-outs as int milliseconds.
int milliseconds(std::chrono::milliseconds value)
{
    return static_cast<int>(value.count());
}

// Sets the busy flag for the length of one exchange.
class BusyScope {
public:
    // A null flag makes the scope do nothing; exchange passes null for quiet exchanges, so live
    // lighting frames never mark the channel busy.
    explicit BusyScope(std::atomic<bool>* flag) : m_flag(flag)
    {
        if (m_flag)
            m_flag->store(true);
    }
    // Runs on every return of exchange, early ones included, so the flag cannot stay set after an
    // exchange returns.
    ~BusyScope()
    {
        if (m_flag)
            m_flag->store(false);
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    std::atomic<bool>* m_flag;
};

// 32 bytes as one debug line: groups of four, three spaces between the first
// four groups and two between the rest.
std::string hexLine(std::span<const std::uint8_t> bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string line;
    line.reserve(32 * 3 + 12);
    // Example of the spacing: byte 4 is preceded by three spaces, byte 16 by two, bytes 1 to 3 by
    // one each.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) {
            if (i % 4 != 0)
                line += ' ';
            else
                line += i <= 12 ? "   " : "  ";
        }
        // High nibble first: 0x4A becomes "4a".
        line += kDigits[bytes[i] >> 4];
        line += kDigits[bytes[i] & 0x0F];
    }
    return line;
}

// Zero-filled apart from report id and command code; callers add length, offset and payload, and
// only then call SealCommandReport.
CommandReport newRequest(CommandCode code)
{
    CommandReport request{};
    request[cr::kReportIdAt] = cr::kReportId;
    request[cr::kCommandAt] = static_cast<std::uint8_t>(code);
    return request;
}

// Any status byte other than the two failure values counts as Ok, which is why legacy plans, whose
// replies carry data in that byte, turn checkStatus off.
int statusResult(const CommandReport& reply)
{
    if (reply[cr::kStatusAt] == cr::kStatusFailed)
        return CommandResult::StatusFailed;
    if (reply[cr::kStatusAt] == cr::kStatusRejected)
        return CommandResult::StatusRejected;
    return CommandResult::Ok;
}

} // namespace

// Both interfaces share the backend; nothing is open and m_open stays false until Attach.
CommandChannel::CommandChannel(HidBackend& backend, CommandTimings timings)
    : m_timings(timings), m_wired(backend), m_receiver(backend)
{
}

CommandChannel::~CommandChannel()
{
    // Any exchange that checks the flag from now on returns NoReply at once.
    m_open.store(false);
}

bool CommandChannel::Attach(std::string_view path, int select, HidOpenError* error)
{
    // Only kSelectReceiver opens the receiver; kSelectWired and kSelectKeep both open the wired
    // interface.
    const bool receiver = select == kSelectReceiver;
    HidDevice& target = receiver ? m_receiver : m_wired;
    // Under the I/O lock no exchange is between its request and its reply
    // while the interface and the selection change.
    std::lock_guard io(m_ioLock);
    // Cleared before closing: an exchange that checks the flag during the reopen returns NoReply
    // instead of writing to a half-open device.
    m_open.store(false);
    target.Close();
    const bool opened = target.Open(path, HidAccess::ReadWrite, HidSharing::ReadWrite);
    // The wired interface is closed even when the receiver failed to open.
    if (receiver)
        m_wired.Close();
    // Written on success too, so a caller can reuse one variable across calls.
    if (error)
        *error = opened ? HidOpenError::None : target.lastOpenError();
    if (!opened)
        return false;
    // Only after a successful open, so a failed Attach keeps the old selection and piece size.
    if (select != kSelectKeep)
        SelectInterface(select);
    m_open.store(true);
    return true;
}

void CommandChannel::Detach()
{
    // The flag goes first so exchanges started from here on stop before reaching the closed
    // devices.
    m_open.store(false);
    m_wired.Close();
    m_receiver.Close();
}

bool CommandChannel::isInterfaceOpen(int select) const
{
    // kSelectKeep and any other value ask about the wired interface.
    return (select == kSelectReceiver ? m_receiver : m_wired).isOpen();
}

void CommandChannel::SelectInterface(int kind)
{
    // Every value other than kSelectReceiver selects the wired interface with pieces of 56.
    const bool receiver = kind == kSelectReceiver;
    m_useReceiver.store(receiver);
    m_chunkSize.store(receiver ? kReceiverChunk : kWiredChunk);
}

bool CommandChannel::SetDataLength(std::size_t length)
{
    // Zero is accepted; the key map commands then move no bytes and return Ok.
    if (length > kMaxDataLength)
        return false;
    m_dataLength.store(static_cast<std::uint16_t>(length));
    return true;
}

void CommandChannel::logReport(const char* title, std::span<const std::uint8_t> report) const
{
    // With debugging off nothing is formatted.
    if (!debugEnabled())
        return;
    debugLine(title);
    // Callers pass a full CommandReport; subspan(32, 32) needs at least 64 bytes.
    debugLine(hexLine(report.first(32)));
    debugLine(hexLine(report.subspan(32, 32)));
}

int CommandChannel::Transact(std::span<const std::uint8_t> request, std::span<std::uint8_t> reply,
                             std::size_t& bytesRead)
{
    // The three public exchanges differ only in the Exchange kind they pass.
    return exchange(Exchange::Transact, request, reply, bytesRead);
}

int CommandChannel::TransactOnce(std::span<const std::uint8_t> request, std::span<std::uint8_t> reply,
                                 std::size_t& bytesRead)
{
    return exchange(Exchange::Once, request, reply, bytesRead);
}

int CommandChannel::TransactQuiet(std::span<const std::uint8_t> request, std::span<std::uint8_t> reply,
                                  std::size_t& bytesRead)
{
    return exchange(Exchange::Quiet, request, reply, bytesRead);
}

int CommandChannel::exchange(Exchange kind, std::span<const std::uint8_t> request, std::span<std::uint8_t> reply,
                             std::size_t& bytesRead)
{
    const bool quiet = kind == Exchange::Quiet;
    // The busy flag is raised before the open check, so even a call on a closed channel sets and
    // clears it.
    BusyScope busy(quiet ? nullptr : &m_busy);
    // Reset first so every early return reports zero bytes.
    bytesRead = 0;
    if (!m_open.load())
        return CommandResult::NoReply;

    CommandReport out{};
    // A longer request is cut to the report size; a shorter one is zero-padded because `out`
    // starts zeroed.
    std::copy_n(request.begin(), std::min(request.size(), out.size()), out.begin());
    if (!quiet)
        logReport("命令", out);

    // Quiet exchanges always use the wired interface, even while the receiver is selected.
    const bool viaReceiver = !quiet && m_useReceiver.load();
    HidDevice& device = viaReceiver ? m_receiver : m_wired;
    const auto writeTimeout = quiet ? m_timings.quietWrite : viaReceiver ? m_timings.receiverWrite : m_timings.wiredWrite;
    // TransactOnce through the receiver uses receiverRead, not onceWiredRead; Transact on the
    // cable waits wiredRead (120 s by default).
    const auto readTimeout = quiet                      ? m_timings.quietRead
                             : viaReceiver              ? m_timings.receiverRead
                             : kind == Exchange::Once   ? m_timings.onceWiredRead
                                                        : m_timings.wiredRead;
    // Only Transact may read a second time, to skip one reply meant for another command.
    const int maxReads = kind == Exchange::Transact ? 2 : 1;

    CommandReport in{};
    int result = CommandResult::NoReply;
    // Lets the reply be logged only when the write went out.
    bool readAttempted = false;
    {
        // One request and its replies hold the I/O lock together, so a reply
        // cannot be taken by another thread's exchange on the same interface.
        std::lock_guard io(m_ioLock);
        std::size_t written = 0;
        // A failed write skips all reads and returns WriteFailed.
        if (!device.Write(out, written, milliseconds(writeTimeout))) {
            result = CommandResult::WriteFailed;
        } else {
            readAttempted = true;
            for (int attempt = 0; attempt < maxReads; ++attempt) {
                // A failed read leaves `in` as it was: the caller sees the
                // last reply that did arrive.
                CommandReport arrived{};
                std::size_t got = 0;
                if (!device.Read(arrived, got, milliseconds(readTimeout))) {
                    // bytesRead is zeroed even after an earlier accepted reply, while `in` keeps
                    // that reply.
                    bytesRead = 0;
                    result = CommandResult::NoReply;
                    break;
                }
                // A cut-off report would leave zeros (or an older reply's
                // bytes) where its payload belongs, and another report id is
                // no command reply at all: neither answers the request.
                if (got < cr::kSize || arrived[cr::kReportIdAt] != cr::kReportId) {
                    if (!quiet)
                        debugLinef("reply refused: %zu of %zu bytes, report id %u", got, cr::kSize,
                                   static_cast<unsigned>(arrived[cr::kReportIdAt]));
                    result = CommandResult::NoReply;
                    // For Transact a refused report uses up one of its two reads.
                    if (kind != Exchange::Transact)
                        break;
                    continue;
                }
                in = arrived;
                bytesRead = got;
                // The receiver's "device out of reach" is never an answer,
                // not even to an exchange that takes its one reply unmatched
                // (a legacy read would take its bytes as data).
                if (viaReceiver && in[cr::kCommandAt] == cr::kReceiverUnreachable &&
                    out[cr::kCommandAt] != cr::kReceiverUnreachable) {
                    result = CommandResult::Unreachable;
                    break;
                }
                // Once and Quiet take any accepted reply; Transact needs the same command byte.
                // Request 0x05, first reply 0x07: read again; second reply 0x05: Ok.
                if (kind != Exchange::Transact || in[cr::kCommandAt] == out[cr::kCommandAt]) {
                    result = CommandResult::Ok;
                    break;
                }
                // A reply to another command: discard it and read once more.
                // Two such replies mean this request was not answered.
                result = CommandResult::NoReply;
            }
        }
    }

    // The caller gets `in` whatever the result: zeros when nothing was accepted, else the last
    // accepted reply.
    std::copy_n(in.begin(), std::min(reply.size(), in.size()), reply.begin());
    if (!quiet && readAttempted)
        logReport("返回", in);
    return result;
}

std::recursive_mutex& CommandChannel::lockFor(PieceLock lock)
{
    return lock == PieceLock::Lighting ? m_lightingLock : m_commandLock;
}

int CommandChannel::bareExchange(CommandCode code, CommandReport& reply)
{
    // No payload, so the request is sealed straight after the command code is set.
    CommandReport request = newRequest(code);
    SealCommandReport(request);
    std::size_t got = 0;
    // Command lock first, then exchange takes the I/O lock: the order every command keeps.
    std::lock_guard lock(m_commandLock);
    return exchange(Exchange::Transact, request, reply, got);
}

int CommandChannel::simpleCommand(CommandCode code)
{
    CommandReport reply{};
    const int result = bareExchange(code, reply);
    // A transport failure is returned as it is; after a reply, its status byte decides.
    return result == CommandResult::Ok ? statusResult(reply) : result;
}

int CommandChannel::runPieces(const PiecePlan& plan, std::uint32_t base, std::size_t total,
                              std::span<const std::uint8_t> data, std::span<std::uint8_t> out)
{
    if (!m_open.load())
        return CommandResult::NoReply;
    // 64-bit sum so a base near the top of uint32 cannot wrap past the check.
    const std::uint32_t limit = plan.offsetWidth == OffsetWidth::Bits24 ? kOffsetLimit24 : kOffsetLimit16;
    // The device would see a wrapped offset and overwrite the start of its memory.
    if (static_cast<std::uint64_t>(base) + total > limit)
        return CommandResult::NoReply;
    // Reads need `out` to hold `total` bytes, writes need `data` to; either falls short and
    // nothing is sent.
    const bool reads = plan.replyData != ReplyData::None;
    if (reads ? out.size() < total : data.size() < total)
        return CommandResult::NoReply;

    const bool streaming = plan.code == CommandCode::StreamLighting;
    for (std::size_t position = 0; position < total; position += plan.pieceSize) {
        // The last piece may be short: 37 bytes in pieces of 24 go as 24 at position 0 and 13 at
        // position 24.
        const std::size_t piece = std::min(plan.pieceSize, total - position);
        if (streaming) {
            // A dropped piece does not end the frame; the loop still returns Ok even when every
            // piece was dropped.
            if (m_busy.load()) {
                debugLine("放弃灯光数据");
                continue;
            }
            if (m_useReceiver.load())
                continue;
        }

        CommandReport request = newRequest(plan.code);
        request[cr::kLengthAt] = static_cast<std::uint8_t>(piece);
        // Little-endian: offset 0x012345 puts 0x45 low and 0x23 high, and 0x01 in the top byte
        // only for 24-bit plans.
        const std::uint32_t offset = base + static_cast<std::uint32_t>(position);
        request[cr::kOffsetLowAt] = static_cast<std::uint8_t>(offset & 0xFF);
        request[cr::kOffsetHighAt] = static_cast<std::uint8_t>((offset >> 8) & 0xFF);
        if (plan.offsetWidth == OffsetWidth::Bits24)
            request[cr::kOffsetTopAt] = static_cast<std::uint8_t>((offset >> 16) & 0xFF);
        if (!reads)
            std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(position), piece, request.begin() + cr::kPayloadAt);
        // Sealed only after length, offset and payload are in place.
        SealCommandReport(request);

        CommandReport reply{};
        std::size_t got = 0;
        int result;
        {
            // The lock is held per piece, so another thread's command may run between two pieces.
            std::lock_guard lock(lockFor(plan.lock));
            result = exchange(plan.exchange, request, reply, got);
        }
        if (result != CommandResult::Ok)
            return result;
        if (plan.checkStatus) {
            if (const int status = statusResult(reply); status != CommandResult::Ok)
                return status;
        }
        if (reads) {
            // Legacy replies carry their data from kLegacyDataAt; others from the payload.
            const std::size_t from = plan.replyData == ReplyData::Legacy ? cr::kLegacyDataAt : cr::kPayloadAt;
            std::copy_n(reply.begin() + static_cast<std::ptrdiff_t>(from), piece,
                        out.begin() + static_cast<std::ptrdiff_t>(position));
        }
        // Only the piece whose absolute offset is 0 pauses, after its reply and outside the locks;
        // a call with a nonzero base never pauses.
        if (plan.code == CommandCode::WriteScreenData && offset == 0)
            std::this_thread::sleep_for(m_timings.screenFirstPiecePause);
    }
    return CommandResult::Ok;
}

int CommandChannel::BeginConfig()
{
    return simpleCommand(CommandCode::BeginConfig);
}

int CommandChannel::EndConfig(int /*flag*/)
{
    // Checked before the pause so a closed channel returns at once.
    if (!m_open.load())
        return CommandResult::NoReply;
    // The device needs a moment after the last piece before it applies them.
    std::this_thread::sleep_for(m_timings.endConfigPause);
    return simpleCommand(CommandCode::EndConfig);
}

int CommandChannel::ReadDeviceInfo(std::span<std::uint8_t, kDeviceInfoLength> out)
{
    // Pieces land in a temporary so `out` stays untouched when a later piece fails.
    std::array<std::uint8_t, kDeviceInfoLength> info{};
    const PiecePlan plan{.code = CommandCode::ReadDeviceInfo,
                         .pieceSize = m_chunkSize.load(),
                         .replyData = ReplyData::FromPayload};
    const int result = runPieces(plan, 0, info.size(), {}, info);
    if (result == CommandResult::Ok)
        std::copy(info.begin(), info.end(), out.begin());
    return result;
}

int CommandChannel::ReadDeviceInfoLegacy(std::span<std::uint8_t, kDeviceInfoLength> out)
{
    std::array<std::uint8_t, kDeviceInfoLength> info{};
    // Legacy replies carry their four data bytes where the status would be.
    const PiecePlan plan{.code = CommandCode::ReadDeviceInfo,
                         .pieceSize = cr::kLegacyPiece,
                         .replyData = ReplyData::Legacy,
                         .checkStatus = false};
    const int result = runPieces(plan, 0, info.size(), {}, info);
    if (result == CommandResult::Ok)
        std::copy(info.begin(), info.end(), out.begin());
    return result;
}

int CommandChannel::ReadSettings(std::span<std::uint8_t> out, std::uint16_t base)
{
    const PiecePlan plan{.code = CommandCode::ReadSettings,
                         .pieceSize = m_chunkSize.load(),
                         .replyData = ReplyData::FromPayload};
    // The 16-bit base plus out.size() must stay within 0x10000, else nothing is sent.
    return runPieces(plan, base, out.size(), {}, out);
}

int CommandChannel::ReadSettingsLegacy(std::span<std::uint8_t> out, std::uint16_t base)
{
    // Replies are not checked (the legacy form has no status), but a piece
    // that got no reply at all ends the read.
    const PiecePlan plan{.code = CommandCode::ReadSettings,
                         .pieceSize = cr::kLegacyPiece,
                         .exchange = Exchange::Once,
                         .replyData = ReplyData::Legacy,
                         .checkStatus = false};
    return runPieces(plan, base, out.size(), {}, out);
}

int CommandChannel::WriteSettings(std::span<const std::uint8_t> data, std::uint16_t base)
{
    const PiecePlan plan{.code = CommandCode::WriteSettings, .pieceSize = m_chunkSize.load()};
    return runPieces(plan, base, data.size(), data, {});
}

int CommandChannel::ReadKeyMap(std::span<std::uint8_t> out)
{
    const PiecePlan plan{.code = CommandCode::ReadKeyMap,
                         .pieceSize = m_chunkSize.load(),
                         .replyData = ReplyData::FromPayload};
    // Moves dataLength() bytes whatever out.size() is; a shorter `out` makes runPieces send
    // nothing.
    return runPieces(plan, 0, m_dataLength.load(), {}, out);
}

int CommandChannel::WriteKeyMap(std::span<const std::uint8_t> data, int page)
{
    if (page != 0)
        return CommandResult::BadPage;
    const PiecePlan plan{.code = CommandCode::WriteKeyMap, .pieceSize = m_chunkSize.load()};
    return runPieces(plan, 0, m_dataLength.load(), data, {});
}

int CommandChannel::WriteKeyColours(std::span<const std::uint8_t> data, int page, int pageSize)
{
    // Page 256 with pageSize 256 gives base 0x10000 and is refused; runPieces then checks base
    // plus the data size again.
    if (page < 0 || pageSize < 0)
        return CommandResult::NoReply;
    const std::uint64_t base = static_cast<std::uint64_t>(page) * static_cast<std::uint64_t>(pageSize);
    if (base >= kOffsetLimit16)
        return CommandResult::NoReply;
    const PiecePlan plan{.code = CommandCode::WriteKeyColours,
                         .pieceSize = m_chunkSize.load(),
                         .lock = PieceLock::Lighting};
    return runPieces(plan, static_cast<std::uint32_t>(base), data.size(), data, {});
}

int CommandChannel::StreamLighting(std::span<const std::uint8_t> data)
{
    // Quiet pieces use the wired interface only, skip debug lines and leave the busy flag alone.
    const PiecePlan plan{.code = CommandCode::StreamLighting,
                         .pieceSize = m_chunkSize.load(),
                         .lock = PieceLock::Lighting,
                         .exchange = Exchange::Quiet};
    return runPieces(plan, 0, data.size(), data, {});
}

int CommandChannel::WriteMacros(std::span<const std::uint8_t> data)
{
    const PiecePlan plan{.code = CommandCode::WriteMacros, .pieceSize = m_chunkSize.load()};
    return runPieces(plan, 0, data.size(), data, {});
}

int CommandChannel::WriteRecoil(std::span<const std::uint8_t> data)
{
    const PiecePlan plan{.code = CommandCode::WriteRecoil, .pieceSize = cr::kMaxPayload};
    return runPieces(plan, 0, data.size(), data, {});
}

int CommandChannel::ReadStatus(std::span<std::uint8_t> out, std::uint16_t offset)
{
    // At most one piece, since the piece size equals the largest allowed request.
    if (out.empty() || out.size() > cr::kMaxPayload)
        return CommandResult::NoReply;
    const PiecePlan plan{.code = CommandCode::ReadStatus,
                         .pieceSize = cr::kMaxPayload,
                         .replyData = ReplyData::FromPayload};
    return runPieces(plan, offset, out.size(), {}, out);
}

int CommandChannel::ReadKeyLedMap(std::span<std::uint8_t> out)
{
    const PiecePlan plan{.code = CommandCode::ReadKeyLedMap,
                         .pieceSize = m_chunkSize.load(),
                         .replyData = ReplyData::FromPayload};
    // Integer division: a data length of 512 reads 170 bytes.
    return runPieces(plan, 0, m_dataLength.load() / 3, {}, out);
}

int CommandChannel::EnterSoftwareLighting()
{
    return simpleCommand(CommandCode::EnterSoftwareLighting);
}

int CommandChannel::WriteScreenData(std::span<const std::uint8_t> data, std::uint32_t base)
{
    // 24-bit offsets let screen data run past 0xFFFF, up to 0xFFFFFF.
    const PiecePlan plan{.code = CommandCode::WriteScreenData,
                         .pieceSize = m_chunkSize.load(),
                         .offsetWidth = OffsetWidth::Bits24};
    return runPieces(plan, base, data.size(), data, {});
}

int CommandChannel::PrepareScreenUpload()
{
    return simpleCommand(CommandCode::PrepareScreenUpload);
}

bool CommandChannel::QueryWirelessLink()
{
    if (!m_useReceiver.load())
        return true;
    CommandReport reply{};
    // All three must hold: the exchange answered, the payload reports the link up, and the status
    // is not a failure.
    return bareExchange(CommandCode::QueryWirelessLink, reply) == CommandResult::Ok &&
           reply[cr::kPayloadAt] == cr::kLinkUp && statusResult(reply) == CommandResult::Ok;
}

int CommandChannel::WriteOutputReport(std::span<const std::uint8_t> report)
{
    if (!m_open.load())
        return CommandResult::NoReply;
    // Lighting lock, then I/O lock, the same order as the lighting commands, so live frames and
    // this write never overlap; no reply is read.
    std::lock_guard lighting(m_lightingLock);
    std::lock_guard io(m_ioLock);
    std::size_t written = 0;
    return m_wired.Write(report, written, milliseconds(m_timings.quietWrite)) ? CommandResult::Ok
                                                                              : CommandResult::WriteFailed;
}

} // namespace vantorix
