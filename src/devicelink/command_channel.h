#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string_view>

#include "command_report.h"
#include "device_info.h"
#include "hid_backend.h"
#include "hid_device.h"

namespace vantorix {

// Results of the command operations.
struct CommandResult {
    static constexpr int Ok = 1;
    static constexpr int NoReply = 0;          // channel not open, nothing sent, or no (matching) reply
    static constexpr int WriteFailed = -1;
    static constexpr int Unreachable = -101;   // the receiver's wireless device is out of reach
    static constexpr int StatusFailed = -102;  // reply status 0xFF
    static constexpr int StatusRejected = -103; // reply status 0xFE
    static constexpr int BadPage = -201;       // key map page other than 0
};

// Time-outs and pauses of the protocol. The defaults are the device's; tests
// shorten them.
struct CommandTimings {
    std::chrono::milliseconds wiredWrite{1000};
    std::chrono::milliseconds wiredRead{120000}; // long: saving to the device's memory is slow
    std::chrono::milliseconds receiverWrite{5000};
    std::chrono::milliseconds receiverRead{5000};
    std::chrono::milliseconds onceWiredRead{1000};  // TransactOnce on the cable
    std::chrono::milliseconds quietWrite{1000};     // TransactQuiet
    std::chrono::milliseconds quietRead{1000};
    std::chrono::milliseconds endConfigPause{10};   // before EndConfig is sent
    std::chrono::milliseconds screenFirstPiecePause{500}; // after the reply to screen data at position 0
};

// Which of the two interfaces SelectInterface chooses.
constexpr int kSelectWired = 1;
constexpr int kSelectReceiver = 2;
// Attach only: the wired interface, leaving the selection as it is. A
// channel starts with pieces of 24 and keeps them until something selects.
constexpr int kSelectKeep = 0;

// How the command interface of a kind attaches: through its receiver, or on
// the cable in pieces of 56; pads and headsets talk on their cable in the
// pieces of 24 a channel starts with.
constexpr int AttachSelection(DeviceKind interfaceKind)
{
    if (IsReceiverKind(interfaceKind))
        return kSelectReceiver;
    const DeviceKind device = DeviceObjectKind(interfaceKind);
    return device == DeviceKind::Keyboard || device == DeviceKind::Mouse ? kSelectWired : kSelectKeep;
}

constexpr std::size_t kDeviceInfoLength = device_info::kSize;
constexpr std::uint16_t kMaxDataLength = 512;

// The command path of one device: its wired command interface and the command
// interface of its 2.4 GHz receiver, the 64-byte report-id-4 protocol, and the
// locks that let any thread call any command.
//
// Locks, always taken in this order: the command lock (or the lighting lock
// for 0x0B and 0x12) around one request/reply pair, then the I/O lock around
// the write and the reads of that pair. Attach opens an interface under the
// I/O lock; Detach closes without it (Close aborts a blocked read).
class CommandChannel {
public:
    explicit CommandChannel(HidBackend& backend, CommandTimings timings = {});
    ~CommandChannel();
    CommandChannel(const CommandChannel&) = delete;
    CommandChannel& operator=(const CommandChannel&) = delete;

    // --- Set-up -------------------------------------------------------------

    // kSelectReceiver: exchanges go through the receiver in pieces of 24;
    // any other value: the wired interface in pieces of 56.
    void SelectInterface(int kind);
    // The byte count of the key map commands (0x07, 0x09; 0x1B moves a third).
    // False, and the old value kept, above 512.
    bool SetDataLength(std::size_t length);

    std::uint16_t dataLength() const { return m_dataLength.load(); }
    std::uint8_t chunkSize() const { return m_chunkSize.load(); }
    bool usesReceiver() const { return m_useReceiver.load(); }
    bool isBusy() const { return m_busy.load(); }

    // Opens `path` as the interface `select` names (the receiver for
    // kSelectReceiver, else the wired one) under the I/O lock, after closing
    // what that interface had open; marks the channel open and selects the
    // interface (kSelectKeep: the selection stays). Attaching to the receiver
    // closes the wired interface: the cable is gone. False, the channel left
    // closed and the reason in `error`, when the open fails.
    bool Attach(std::string_view path, int select, HidOpenError* error = nullptr);
    // Marks the channel closed and closes both interfaces, aborting a read
    // that waits on another thread. Detaching a closed channel does nothing.
    void Detach();

    // Set by Attach; every exchange returns 0 at once while it is clear.
    bool isOpen() const { return m_open.load(); }
    // Whether the interface `select` names is open: the receiver for
    // kSelectReceiver, else the wired one.
    bool isInterfaceOpen(int select) const;

    // Set while the device follows the lighting that drives several devices
    // together; the channel itself never reads it.
    bool synchronisedLighting() const { return m_synchronisedLighting.load(); }
    void setSynchronisedLighting(bool on)
    {
        if (m_synchronisedLighting.exchange(on) != on && m_synchronisedLightingChanged)
            m_synchronisedLightingChanged();
    }
    // Called on the changing thread when the flag changes, so a lighting
    // thread asleep on a still effect takes the LEDs back at once. Set it
    // before the channel is shared; it must be quick.
    void setSynchronisedLightingListener(std::function<void()> listener)
    {
        m_synchronisedLightingChanged = std::move(listener);
    }

    const CommandTimings& timings() const { return m_timings; }
    // Only while no exchange runs (set-up and tests).
    void setTimings(const CommandTimings& timings) { m_timings = timings; }

    // --- Exchanges ----------------------------------------------------------
    // Each writes the request (zero-padded to 64 bytes) and reads the reply
    // into `reply` (up to 64 bytes), setting `bytesRead`. Results: 1, 0 (not
    // open, read failed or timed out, no matching reply, a reply shorter than
    // a report or of another report id), -1 (write failed), -101 (Transact
    // and TransactOnce: the receiver answered 0xAA).

    // Reads up to two replies; a reply that answers another command is
    // discarded once. Debug lines; sets the busy flag.
    int Transact(std::span<const std::uint8_t> request, std::span<std::uint8_t> reply, std::size_t& bytesRead);
    // One read, no matching, 1000 ms on the cable. Debug lines; sets the busy flag.
    int TransactOnce(std::span<const std::uint8_t> request, std::span<std::uint8_t> reply, std::size_t& bytesRead);
    // Wired interface only, one read, no debug lines, leaves the busy flag alone.
    int TransactQuiet(std::span<const std::uint8_t> request, std::span<std::uint8_t> reply, std::size_t& bytesRead);

    // --- Commands -----------------------------------------------------------
    // Chunked commands stop at the first piece that fails and return its
    // result (status 0xFF -> -102, 0xFE -> -103); data already copied into an
    // output buffer stays. Transfers whose offsets do not fit the offset field,
    // and buffers shorter than what the command moves, send nothing and
    // return 0.

    int BeginConfig();
    // The device applies what it received. `flag` is not sent (callers pass 1).
    int EndConfig(int flag = 1);
    // The 37-byte information block; `out` is written only when every piece succeeded.
    int ReadDeviceInfo(std::span<std::uint8_t, kDeviceInfoLength> out);
    int ReadDeviceInfoLegacy(std::span<std::uint8_t, kDeviceInfoLength> out);
    // out.size() bytes of the settings area from `base`.
    int ReadSettings(std::span<std::uint8_t> out, std::uint16_t base);
    int ReadSettingsLegacy(std::span<std::uint8_t> out, std::uint16_t base);
    int WriteSettings(std::span<const std::uint8_t> data, std::uint16_t base);
    // dataLength() bytes of the key map; -201 and nothing sent for a page other than 0.
    int ReadKeyMap(std::span<std::uint8_t> out);
    int WriteKeyMap(std::span<const std::uint8_t> data, int page);
    // Per-key colours at page * pageSize.
    int WriteKeyColours(std::span<const std::uint8_t> data, int page, int pageSize);
    // One live lighting frame. Pieces are dropped while another exchange is in
    // flight and not sent at all through the receiver; both count as success.
    int StreamLighting(std::span<const std::uint8_t> data);
    int WriteMacros(std::span<const std::uint8_t> data);
    // Always in pieces of 56 bytes, whichever interface is selected.
    int WriteRecoil(std::span<const std::uint8_t> data);
    // out.size() status bytes (at most 56) from `offset`, in one exchange.
    int ReadStatus(std::span<std::uint8_t> out, std::uint16_t offset);
    // dataLength() / 3 bytes: each key's index in the LED arrays.
    int ReadKeyLedMap(std::span<std::uint8_t> out);
    int EnterSoftwareLighting();
    // Screen frames at 24-bit offsets; pauses after the reply to the piece
    // at offset 0. With `base` the data goes from that offset on, so a long
    // upload can be sent in parts (a multiple of chunkSize() keeps the
    // pieces where one call would put them).
    int WriteScreenData(std::span<const std::uint8_t> data, std::uint32_t base = 0);
    int PrepareScreenUpload();
    // True on the cable without any exchange; through the receiver true only
    // when it reports its wireless device linked.
    bool QueryWirelessLink();
    // One report of the device's own report id (not a command: nothing
    // answers it) on the wired interface, as the headset takes its LED
    // values; under the lighting lock like the live frames. 1 when written,
    // 0 while the channel is closed, -1 when the write failed.
    int WriteOutputReport(std::span<const std::uint8_t> report);

private:
    enum class Exchange { Transact, Once, Quiet };
    enum class PieceLock { Command, Lighting };
    enum class ReplyData { None, FromPayload, Legacy };
    enum class OffsetWidth { Bits16, Bits24 };

    // How one chunked command moves its pieces.
    struct PiecePlan {
        CommandCode code;
        std::size_t pieceSize;
        OffsetWidth offsetWidth = OffsetWidth::Bits16;
        PieceLock lock = PieceLock::Command;
        Exchange exchange = Exchange::Transact;
        ReplyData replyData = ReplyData::None;
        bool checkStatus = true; // legacy replies carry data where the status would be
    };

    int exchange(Exchange kind, std::span<const std::uint8_t> request, std::span<std::uint8_t> reply,
                 std::size_t& bytesRead);
    int runPieces(const PiecePlan& plan, std::uint32_t base, std::size_t total, std::span<const std::uint8_t> data,
                  std::span<std::uint8_t> out);
    // One request without payload under the command lock.
    int bareExchange(CommandCode code, CommandReport& reply);
    int simpleCommand(CommandCode code);
    std::recursive_mutex& lockFor(PieceLock lock);
    void logReport(const char* title, std::span<const std::uint8_t> report) const;

    CommandTimings m_timings;
    std::atomic<std::uint16_t> m_dataLength{kMaxDataLength};
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_open{false};
    std::atomic<bool> m_synchronisedLighting{false};
    std::function<void()> m_synchronisedLightingChanged;
    HidDevice m_wired;
    HidDevice m_receiver; // declared after the wired one: destroyed first
    std::recursive_mutex m_ioLock;
    std::recursive_mutex m_commandLock;
    std::recursive_mutex m_lightingLock;
    std::atomic<bool> m_useReceiver{false};
    std::atomic<std::uint8_t> m_chunkSize{24};
};

} // namespace vantorix
