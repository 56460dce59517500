/*
 * Keeps one simulated device's kept memory in a file from run to run. save encodes a FirmwareImage
 * as the magic text, little-endian header words, the size of each area, the area bytes and a hash
 * over everything before it, then replaces the file through a temporary file and a rename. load
 * reads the file back, accepts it only when its size, hash, format version, firmware id and every
 * area size match the firmware now, restores it, and sets aside any file it cannot use.
 * m_savedRevision, shared by both under one mutex, lets save skip images that hold nothing it has
 * not already written.
 */
#include "firmware_store.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "platform/debug_line.h"
#include "platform/regular_file.h"
#include "platform/set_aside.h"
#include "platform/unique_fd.h"

namespace vantorix::sim {

namespace {

constexpr std::string_view kMagic = "VXSIMMEM";
constexpr std::uint32_t kFormatVersion = 1;
constexpr std::size_t kWordSize = 4;
constexpr std::size_t kHeaderWords = 3; // version, firmware id, area count
// Larger than any firmware's kept memory; a longer file is not ours.
constexpr std::uintmax_t kMaxFileSize = 1 << 20;

// Least significant byte first: 0x01020304 is written as 04 03 02 01.
void putWord(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    for (std::size_t i = 0; i < kWordSize; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint32_t wordAt(std::span<const std::uint8_t> bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < kWordSize; ++i)
        value |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
    return value;
}

// The 32-bit FNV-1a hash: each byte is xored in, then the hash is multiplied by the prime.
std::uint32_t fnv1a(std::span<const std::uint8_t> bytes)
{
    std::uint32_t hash = 2166136261u;
    for (const std::uint8_t b : bytes) {
        hash ^= b;
        hash *= 16777619u;
    }
    return hash;
}

// The hash covers the magic, header, sizes and area bytes, and is appended last, so it is the
// file's final word.
std::vector<std::uint8_t> encode(const FirmwareImage& image, FirmwareId id)
{
    std::vector<std::uint8_t> bytes(kMagic.begin(), kMagic.end());
    putWord(bytes, kFormatVersion);
    putWord(bytes, static_cast<std::uint32_t>(id));
    putWord(bytes, static_cast<std::uint32_t>(image.areas.size()));
    for (const auto& area : image.areas)
        putWord(bytes, static_cast<std::uint32_t>(area.size()));
    for (const auto& area : image.areas)
        bytes.insert(bytes.end(), area.begin(), area.end());
    putWord(bytes, fnv1a(bytes));
    return bytes;
}

// The image a file holds when it is whole and made for this firmware, with
// the sizes its areas have now.
std::optional<FirmwareImage> decode(std::span<const std::uint8_t> bytes, const FirmwareModel& firmware)
{
    const FirmwareImage factory = firmware.image();
    // The magic's 8 bytes, then 3 header words, a size word per area and the hash word; with 6
    // areas that is 8 + 40 bytes before the area contents are added.
    std::size_t expected = kMagic.size() + (kHeaderWords + factory.areas.size() + 1) * kWordSize;
    for (const auto& area : factory.areas)
        expected += area.size();
    if (bytes.size() != expected || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin()))
        return std::nullopt;
    const std::size_t sumAt = bytes.size() - kWordSize;
    // The hash is checked before any header word is trusted.
    if (wordAt(bytes, sumAt) != fnv1a(bytes.first(sumAt)))
        return std::nullopt;

    std::size_t at = kMagic.size();
    // The stored area count and sizes must equal this firmware's, so a file from another product
    // or build is refused.
    if (wordAt(bytes, at) != kFormatVersion
        || wordAt(bytes, at + kWordSize) != static_cast<std::uint32_t>(firmware.traits().id)
        || wordAt(bytes, at + 2 * kWordSize) != factory.areas.size())
        return std::nullopt;
    at += kHeaderWords * kWordSize;
    for (const auto& area : factory.areas) {
        if (wordAt(bytes, at) != area.size())
            return std::nullopt;
        at += kWordSize;
    }
    // The revision stays 0; restore keeps the firmware's own revision, so it is never read.
    FirmwareImage image;
    for (std::size_t i = 0; i < image.areas.size(); ++i) {
        const std::size_t size = factory.areas[i].size();
        image.areas[i].assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                              bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
        at += size;
    }
    return image;
}

std::optional<std::vector<std::uint8_t>> readFile(const std::filesystem::path& file, bool& missing)
{
    FileBytes read = readRegularFile(file, kMaxFileSize);
    // Only a file that does not exist counts as missing; any other failed read, such as one over
    // the size bound, is treated as unusable.
    missing = read.state == FileRead::Missing;
    if (read.state != FileRead::Read)
        return std::nullopt;
    return std::vector<std::uint8_t>(read.bytes.begin(), read.bytes.end());
}

// Keeps an unusable file for a look; it is never read again.
void setAside(const std::filesystem::path& file)
{
    // An empty path means the file could not be set aside.
    const std::filesystem::path aside = SetFileAside(file);
    if (!aside.empty())
        debugLinef("simulator: %s was not a device memory; set aside as %s", file.c_str(), aside.c_str());
    // Otherwise the next save replaces it; until then each start tries again.
}

bool writeAll(int fd, std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        // A write interrupted by a signal is retried; one that writes nothing is taken as a
        // failure, so the loop cannot spin forever.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        // A partial write moves on past the bytes already written.
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

FirmwareStore::FirmwareStore(std::filesystem::path file, FirmwareId firmware)
    : m_file(std::move(file)), m_firmware(firmware)
{
}

FirmwareStore::LoadResult FirmwareStore::load(FirmwareModel& firmware)
{
    std::lock_guard lock(m_mutex);
    bool missing = false;
    const std::optional<std::vector<std::uint8_t>> bytes = readFile(m_file, missing);
    // No file yet: the firmware keeps its factory contents.
    if (missing)
        return LoadResult::Fresh;
    std::optional<FirmwareImage> image;
    if (bytes)
        image = decode(*bytes, firmware);
    // Both a file that does not decode and one whose sizes restore refuses are set aside.
    if (!image || !firmware.restore(*image)) {
        setAside(m_file);
        return LoadResult::SetAside;
    }
    // The restored contents are the file's own, so save skips every image until a write changes
    // the revision past this value.
    m_savedRevision = firmware.revision();
    return LoadResult::Loaded;
}

bool FirmwareStore::save(const FirmwareImage& image)
{
    std::lock_guard lock(m_mutex);
    // An image with no change beyond the last one written needs no write.
    if (image.revision <= m_savedRevision)
        return true;
    const std::vector<std::uint8_t> bytes = encode(image, m_firmware);

    // The temporary file is made beside the target so that the rename stays within one file system
    // and replaces the file in one step.
    std::string temporary = m_file.string() + ".XXXXXX";
    UniqueFd file(::mkstemp(temporary.data()));
    if (!file.valid()) {
        debugLinef("simulator: cannot create a temporary file beside %s (%d)", m_file.c_str(), errno);
        return false;
    }
    // The rename keeps the file whole whenever the process stops. The bytes
    // are not forced to the disk: the write runs on a device's command path,
    // and a simulated device may lose its last change to a power cut.
    const bool written = writeAll(file.get(), bytes);
    // close can report a failed write too, so it is checked before the rename; on any failure the
    // temporary file is removed and the old file stays.
    if (!file.close() || !written || ::rename(temporary.c_str(), m_file.c_str()) != 0) {
        debugLinef("simulator: saving %s failed (%d)", m_file.c_str(), errno);
        ::unlink(temporary.c_str());
        return false;
    }
    // Only a completed rename records the revision, so a failed save is tried again on the next
    // change.
    m_savedRevision = image.revision;
    return true;
}

bool FirmwareStore::saveIfChanged(const FirmwareModel& firmware)
{
    // Takes the image under the firmware's lock; save then decides from its revision whether to
    // write.
    return save(firmware.image());
}

} // namespace vantorix::sim
