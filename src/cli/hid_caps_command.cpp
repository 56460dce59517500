#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/cli_commands.h"
#include "devicelink/hid_caps_text.h"
#include "devicelink/hid_descriptor.h"
#include "platform/unique_fd.h"

namespace vantorix::cli {

namespace {

// A descriptor has at most 4096 bytes; written as text ("0x05, 0x01,\n")
// each takes up to six characters, with room left for comments of layout.
constexpr std::size_t kMaxDescriptorFileBytes = 64 * 1024;

// The file's content, or nullopt and the reason. Only regular files are
// read, and no more than the limit: a folder, a device node such as
// /dev/zero or a FIFO is refused instead of failing, growing or blocking.
std::optional<std::vector<std::uint8_t>> readDescriptorFile(const std::string& file, std::string* error)
{
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer.
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd.valid()) {
        *error = "cannot read " + file + ": " + std::strerror(errno);
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        *error = "cannot read " + file + ": " + std::strerror(errno);
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        *error = file + " is not a regular file; hid-caps reads a descriptor saved in a file";
        return std::nullopt;
    }
    std::vector<std::uint8_t> content(kMaxDescriptorFileBytes + 1);
    std::size_t filled = 0;
    while (filled < content.size()) {
        const ssize_t got = ::read(fd.get(), content.data() + filled, content.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            *error = "cannot read " + file + ": " + std::strerror(errno);
            return std::nullopt;
        }
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    if (filled > kMaxDescriptorFileBytes) {
        *error = file + " is larger than " + std::to_string(kMaxDescriptorFileBytes / 1024)
                 + " KiB; a report descriptor has at most 4096 bytes";
        return std::nullopt;
    }
    content.resize(filled);
    return content;
}

} // namespace

int RunHidCaps(const CliOptions& options, HidBackend*)
{
    const std::string& file = options.arguments.front();
    std::string error;
    const auto content = readDescriptorFile(file, &error);
    if (!content) {
        std::fprintf(stderr, "vantorix-cli: %s\n", error.c_str());
        return kExitFailed;
    }
    const auto bytes = ParseDescriptorBytes(*content, &error);
    if (!bytes) {
        std::fprintf(stderr, "vantorix-cli: %s: %s\n", file.c_str(), error.c_str());
        return kExitFailed;
    }
    const auto collections = ParseReportDescriptor(*bytes, &error);
    if (!collections) {
        std::fprintf(stderr, "vantorix-cli: %s: not a valid report descriptor: %s\n", file.c_str(), error.c_str());
        return kExitFailed;
    }
    // Collections are numbered from 1 only when there are several, as in
    // interface paths.
    const bool numbered = collections->size() > 1;
    for (std::size_t i = 0; i < collections->size(); ++i)
        std::printf("%s\n", FormatCollectionCaps((*collections)[i], numbered ? static_cast<int>(i + 1) : 0).c_str());
    return kExitOk;
}

} // namespace vantorix::cli
