// Writes the seed corpora that cannot be typed: the replies the simulated
// devices give to each device object's read paths, recorded in the layout
// of ReplySource, and small pictures and animations in every format the
// screen imports.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "device_session.h"
#include "devicelink/command_report.h"
#include "gif_fixture.h"
#include "scratch_folder.h"
#include "screen/picture_io.h"
#include "simulator/simulated_backend.h"

namespace {

using namespace vantorix;
namespace fs = std::filesystem;

// Passes everything to the simulator and notes each reply it read.
class RecordingBackend final : public HidBackend {
public:
    // Wraps the simulator so that every connection it opens appends its reads to the one m_replies
    // buffer, in the order they happen across all connections.
    explicit RecordingBackend(std::unique_ptr<HidBackend> inner) : m_inner(std::move(inner)) {}
    std::optional<std::vector<std::string>> enumerate() override { return m_inner->enumerate(); }
    std::unique_ptr<HidConnection> open(const std::string& path, HidAccess access, HidSharing sharing,
                                        HidOpenError* error) override
    {
        auto inner = m_inner->open(path, access, sharing, error);
        return inner ? std::make_unique<Connection>(std::move(inner), m_replies) : nullptr;
    }
    const std::vector<std::uint8_t>& replies() const { return m_replies; }

private:
    class Connection final : public HidConnection {
    public:
        Connection(std::unique_ptr<HidConnection> inner, std::vector<std::uint8_t>& replies)
            : m_inner(std::move(inner)), m_replies(replies)
        {
        }
        HidAttributes attributes() const override { return m_inner->attributes(); }
        std::vector<std::uint8_t> reportDescriptor() const override { return m_inner->reportDescriptor(); }
        int topLevelCollection() const override { return m_inner->topLevelCollection(); }
        HidIoResult read(std::span<std::uint8_t> buffer, int timeoutMs) override
        {
            const HidIoResult result = m_inner->read(buffer, timeoutMs);
            // Only successful reads are recorded; time-outs and errors leave nothing, so the seed
            // holds exactly the answers the device object got.
            if (result.ok()) {
                // Flag 0: a whole reply, as the device sent it.
                m_replies.push_back(0);
                std::vector<std::uint8_t> reply(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(result.bytes));
                // Flag 0 makes ReplySource take one full kSize block, so each reply is padded with
                // zeros or cut to that size to keep the next flag byte in place.
                reply.resize(command_report::kSize);
                m_replies.insert(m_replies.end(), reply.begin(), reply.end());
            }
            return result;
        }
        // Requests pass to the simulator unrecorded: with flag 0, ReplySource never looks at them.
        HidIoResult write(std::span<const std::uint8_t> report, int timeoutMs) override
        {
            return m_inner->write(report, timeoutMs);
        }
        void abort() override { m_inner->abort(); }

    private:
        std::unique_ptr<HidConnection> m_inner;
        std::vector<std::uint8_t>& m_replies;
    };

    std::unique_ptr<HidBackend> m_inner;
    std::vector<std::uint8_t> m_replies;
};

// The first byte is the kind that splitKind reduces modulo the fuzzer's kind count; the rest is
// the file or reply stream.
void writeSeed(const fs::path& file, std::uint8_t kind, std::span<const std::uint8_t> bytes)
{
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.put(static_cast<char>(kind));
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> fileBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One seed per simulated product, with the product's index p as its kind byte.
void replySeeds(const fs::path& folder)
{
    const auto products = fuzz::kSimulatedProducts;
    for (std::size_t p = 0; p < products.size(); ++p) {
        // Cleared per product, so files a previous device object left in the user folder don't
        // change this one's reads.
        fuzz::scratch().clear();
        auto interfaces = sim::SimulatedBackend::create(products[p].name);
        const auto path = interfaces->commandPath(products[p].name);
        RecordingBackend backend(std::move(interfaces));
        // The simulator answers these reads, and its replies accumulate in backend.replies().
        fuzz::runDeviceReads(products[p], backend, *path);
        writeSeed(folder / (std::string(products[p].name) + "_reads"), static_cast<std::uint8_t>(p), backend.replies());
    }
    // Event reports: id 3, then two 16-bit usages, as short replies
    // (flag bit 1 and the length above it): a settings change, an unknown
    // code, a report of another id and one cut short.
    constexpr std::uint8_t kShort5 = 2 | 5 << 2;
    // kShort5 = 2 | 20 = 22: bit 1 marks a short reply and 22 >> 2 = 5 bytes. kShort2 = 2 | 8 = 10
    // gives 2 bytes.
    constexpr std::uint8_t kShort2 = 2 | 2 << 2;
    // Four replies: id 3 with 01 04 and zeros; id 3 with 34 12 then 01 04; one of id 1; and id 3
    // with only two bytes, cut before the second usage.
    const std::vector<std::uint8_t> events{kShort5, 3, 0x01, 0x04, 0, 0, kShort5, 3, 0x34, 0x12, 0x01, 0x04,
                                           kShort5, 1, 0x81, 0, 0, 0,    kShort2, 3, 0x01};
    writeSeed(folder / "kb-b_events", static_cast<std::uint8_t>(products.size() + 1), events);
    writeSeed(folder / "ms_events", static_cast<std::uint8_t>(products.size() + 3), events);
}

void pictureSeeds(const fs::path& folder)
{
    // A 4 x 3 frame with a few colours, as every format.
    ScreenFrame frame(4, 3);
    frame.setPen({255, 0, 0});
    frame.paint(0, 0);
    frame.setPen({0, 128, 255});
    frame.paint(2, 3);
    // The user folder serves as a workspace and is emptied first, so nothing the reply seeds left
    // there remains.
    const fs::path work = fuzz::scratch().userFolder();
    fuzz::scratch().clear();
    // These kind numbers match the Kind enum of the picture import fuzzer. That fuzzer stores
    // every picture as picture.png and every animation as animation.gif, whatever format the bytes
    // hold.
    constexpr std::uint8_t kPicture = 0, kTurnedPicture = 1, kAnimation = 2;
    for (const char* extension : {"png", "bmp", "jpg"}) {
        const fs::path file = work / (std::string("frame.") + extension);
        if (!WritePicture(file, frame))
            std::abort();
        writeSeed(folder / extension, kPicture, fileBytes(file));
    }
    // The same PNG again under the turned kind, so the rotated path has a seed too.
    writeSeed(folder / "png_turned", kTurnedPicture, fileBytes(work / "frame.png"));
    // A second, unpainted frame makes the video an animation of two frames.
    const ScreenFrame frames[] = {frame, ScreenFrame(4, 3)};
    if (!WriteVideo(work / "two.avi", frames, 100))
        std::abort();
    writeSeed(folder / "avi", kAnimation, fileBytes(work / "two.avi"));
    // Each frame lists width × height = 3 × 2 = 6 colours, one per pixel.
    test::GifPicture gif{.width = 3, .height = 2, .frames = {{0xFF0000, 0x00FF00, 0x0000FF, 0, 0xFFFFFF, 0x808080},
                                                          {0, 0, 0, 0xFF0000, 0xFF0000, 0xFF0000}}};
    writeSeed(folder / "gif", kAnimation, test::GifBytes(gif));
}

} // namespace

// A wrong argument count prints the usage and returns 2. Otherwise both corpora are written under
// the given folder, and writeSeed creates their subfolders.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const fs::path corpus = argv[1];
    replySeeds(corpus / "device_replies");
    pictureSeeds(corpus / "picture_import");
    return 0;
}
