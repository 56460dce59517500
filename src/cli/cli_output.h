#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace vantorix::cli {

// Where the commands print: standard output and standard error, except while
// the program runs a command for a client, when both are kept for the reply.
// The streams belong to the calling thread.
std::FILE* CliOut();
std::FILE* CliErr();

// What keeps an export from writing `target`: empty when nothing is there
// yet or it is a regular file; else the sentence that tells the user. A
// FIFO, a device node or a folder is never replaced by an exported file.
std::string ExportTargetProblem(const std::filesystem::path& target);

// Sets the calling thread's streams for its lifetime and puts the previous
// ones back after. A command's work that moves to another thread takes its
// streams along with one of these.
class ScopedCliStreams {
public:
    ScopedCliStreams(std::FILE* out, std::FILE* err);
    ~ScopedCliStreams();
    ScopedCliStreams(const ScopedCliStreams&) = delete;
    ScopedCliStreams& operator=(const ScopedCliStreams&) = delete;

private:
    std::FILE* m_out;
    std::FILE* m_err;
};

// Two in-memory streams that the calling thread's commands print into while
// this lives; the texts are read after.
class CapturedCliStreams {
public:
    CapturedCliStreams();
    ~CapturedCliStreams();
    CapturedCliStreams(const CapturedCliStreams&) = delete;
    CapturedCliStreams& operator=(const CapturedCliStreams&) = delete;

    // What was printed so far.
    std::string out();
    std::string err();

private:
    struct Memory {
        char* text = nullptr;
        std::size_t size = 0;
        std::FILE* stream = nullptr;
    };
    static std::string textOf(Memory& memory);

    Memory m_out;
    Memory m_err;
    ScopedCliStreams m_scope;
};

// Text from outside (a server, a file) made safe to print on a terminal:
// control characters (C0, DEL and C1), bytes that are no UTF-8 and the
// backslash itself are shown as \xNN, so no escape sequence or line break
// gets through.
std::string TerminalText(std::string_view text);

} // namespace vantorix::cli
