/*
 * Writes diagnostic lines to stderr, to an appended file, or both, as set by two environment
 * variables. A single sink, made on first use, holds the choice, the open file and a mutex.
 * debugLinef formats its text and then goes through debugLine.
 */
#include "debug_line.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace vantorix {
namespace {

struct DebugSink {
    bool toStderr = false;
    FILE* file = nullptr;
    std::mutex mutex;

    // The environment is read once, when the sink is built; later changes to it have no effect.
    DebugSink()
    {
        const char* flag = std::getenv("VANTORIX_DEBUG");
        toStderr = flag && std::string_view(flag) == "1";
        if (const char* path = std::getenv("VANTORIX_DEBUG_FILE"); path && *path)
            file = std::fopen(path, "a");
    }
    ~DebugSink()
    {
        if (file)
            std::fclose(file);
    }
};

DebugSink& sink()
{
    // The function-local static is built on first use, and the language makes that first use
    // thread-safe.
    static DebugSink instance;
    return instance;
}

} // namespace

bool debugEnabled()
{
    const DebugSink& s = sink();
    return s.toStderr || s.file;
}

void debugLine(std::string_view text)
{
    DebugSink& s = sink();
    if (!s.toStderr && !s.file)
        return;
    std::string line(text);
    if (line.empty() || line.back() != '\n')
        line += '\n';
    // The lock keeps lines from different threads from interleaving. The flush leaves each line in
    // the file even if the process ends abruptly.
    std::lock_guard lock(s.mutex);
    if (s.toStderr)
        std::fwrite(line.data(), 1, line.size(), stderr);
    if (s.file) {
        std::fwrite(line.data(), 1, line.size(), s.file);
        std::fflush(s.file);
    }
}

void debugLinef(const char* format, ...)
{
    if (!debugEnabled())
        return;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // The first pass uses a copy, because vsnprintf consumes a va_list. It measures the length; a
    // negative result from a format error leaves the text empty, which prints as a blank line.
    const int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(size > 0 ? size : 0, '\0');
    if (size > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    debugLine(text);
}

} // namespace vantorix
