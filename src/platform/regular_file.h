#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "unique_fd.h"

namespace vantorix {

// The one way the program reads a file: only a regular file is read, and
// never more than the caller's bound. A FIFO, a device node or a socket
// named like one of our files must neither block the reader (a FIFO with
// no writer) nor flood it (/dev/zero), so the file is opened without
// waiting and its type checked on the open descriptor.

enum class FileRead {
    Read,
    Missing,    // no such file (or a folder on the way is missing)
    NotRegular, // a FIFO, a device node, a socket or a folder
    TooLarge,   // more than the caller's bound
    Failed,     // no permission, a read error
};

struct FileBytes {
    std::string bytes; // empty unless Read
    FileRead state = FileRead::Missing;
};

// Opens `path` for reading when it names a regular file (a symbolic link to
// one is followed); an invalid descriptor otherwise, with `state` saying why.
// The descriptor is blocking again once the check has passed.
UniqueFd openRegularFile(const std::filesystem::path& path, FileRead* state = nullptr);

// What becomes of a file longer than the bound: refused as TooLarge (a
// document that would be lost cut off), or its first bytes read (an
// attribute file whose size the kernel does not tell).
enum class Beyond { Refused, CutOff };

// The whole file when it is a regular file of at most `maxBytes`; a file
// that grows past the bound while it is read counts as longer too.
FileBytes readRegularFile(const std::filesystem::path& path, std::size_t maxBytes, Beyond beyond = Beyond::Refused);

// For writers that replace a file the user named: true when nothing is
// there yet or the path (its link followed) is a regular file. A FIFO, a
// device node or a folder must not be replaced by our file.
bool isRegularFileOrMissing(const std::filesystem::path& path);

} // namespace vantorix
