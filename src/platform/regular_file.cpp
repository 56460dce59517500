/*
 * Opens and reads files only when the open descriptor names a regular file. openRegularFile opens
 * without blocking, checks the type with fstat and then makes reads block again. readRegularFile
 * builds on it to read at most the caller's bound, growing its buffer as data comes in.
 * isRegularFileOrMissing answers a similar question by path for writers, without opening anything.
 */
#include "regular_file.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

namespace vantorix {

UniqueFd openRegularFile(const std::filesystem::path& path, FileRead* state)
{
    FileRead ignored;
    // A caller that passes no state still gets every outcome written, into a local that is then
    // dropped.
    FileRead& outcome = state ? *state : ignored;
    if (path.empty()) {
        outcome = FileRead::Missing;
        return {};
    }
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer;
    // O_NOCTTY keeps a terminal from becoming ours.
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!file.valid()) {
        // ENOTDIR, as when a component of the path is a plain file, counts as missing like ENOENT;
        // every other open error is Failed.
        outcome = errno == ENOENT || errno == ENOTDIR ? FileRead::Missing : FileRead::Failed;
        return {};
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        outcome = FileRead::Failed;
        return {};
    }
    if (!S_ISREG(info.st_mode)) {
        outcome = FileRead::NotRegular;
        return {};
    }
    // Blocking is restored only after the type check, so the reads that follow wait for data
    // normally; if F_GETFL fails the descriptor stays non-blocking.
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags >= 0)
        ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK);
    outcome = FileRead::Read;
    return file;
}

FileBytes readRegularFile(const std::filesystem::path& path, std::size_t maxBytes, Beyond beyond)
{
    FileBytes result;
    UniqueFd file = openRegularFile(path, &result.state);
    if (!file.valid())
        return result;
    struct stat info {};
    ::fstat(file.get(), &info);
    const bool cut = beyond == Beyond::CutOff;
    if (!cut && static_cast<unsigned long long>(info.st_size) > maxBytes) {
        result.state = FileRead::TooLarge;
        return result;
    }
    // One byte more than the bound shows a file that grew past it.
    std::string bytes(std::min(static_cast<std::size_t>(info.st_size), maxBytes) + (cut ? 0 : 1), '\0');
    // An empty buffer could never grow by doubling, so a zero size still gets room for one byte.
    if (bytes.empty())
        bytes.resize(1);
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            // With CutOff, a full buffer of maxBytes ends the read and leaves the rest of the file
            // unread.
            if (cut && filled >= maxBytes)
                break;
            if (bytes.size() > maxBytes) {
                result.state = FileRead::TooLarge;
                return result;
            }
            bytes.resize(std::min(bytes.size() * 2, maxBytes + (cut ? 0 : 1)));
        }
        const ssize_t got = ::read(file.get(), bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            result.state = FileRead::Failed;
            return result;
        }
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    if (!cut && filled > maxBytes) {
        result.state = FileRead::TooLarge;
        return result;
    }
    bytes.resize(filled);
    result.bytes = std::move(bytes);
    result.state = FileRead::Read;
    return result;
}

bool isRegularFileOrMissing(const std::filesystem::path& path)
{
    struct stat info {};
    // stat follows a symbolic link; only ENOENT counts as missing, so a path through a non-folder
    // (ENOTDIR) or one that cannot be checked gives false.
    if (::stat(path.c_str(), &info) != 0)
        return errno == ENOENT;
    return S_ISREG(info.st_mode);
}

} // namespace vantorix
