#include "cli/cli_output.h"

#include <cstdlib>

#include "platform/regular_file.h"

namespace vantorix::cli {

namespace {

// Null: the process's own stream.
thread_local std::FILE* t_out = nullptr;
thread_local std::FILE* t_err = nullptr;

} // namespace

std::FILE* CliOut()
{
    return t_out ? t_out : stdout;
}

std::FILE* CliErr()
{
    return t_err ? t_err : stderr;
}

std::string ExportTargetProblem(const std::filesystem::path& target)
{
    if (isRegularFileOrMissing(target))
        return {};
    return target.string() + " is there and is not a regular file; nothing was written";
}

ScopedCliStreams::ScopedCliStreams(std::FILE* out, std::FILE* err) : m_out(t_out), m_err(t_err)
{
    t_out = out;
    t_err = err;
}

ScopedCliStreams::~ScopedCliStreams()
{
    t_out = m_out;
    t_err = m_err;
}

CapturedCliStreams::CapturedCliStreams()
    : m_out{.stream = ::open_memstream(&m_out.text, &m_out.size)},
      m_err{.stream = ::open_memstream(&m_err.text, &m_err.size)}, m_scope(m_out.stream, m_err.stream)
{
}

CapturedCliStreams::~CapturedCliStreams()
{
    for (Memory* memory : {&m_out, &m_err}) {
        if (memory->stream)
            std::fclose(memory->stream);
        std::free(memory->text);
    }
}

std::string CapturedCliStreams::out()
{
    return textOf(m_out);
}

std::string CapturedCliStreams::err()
{
    return textOf(m_err);
}

std::string CapturedCliStreams::textOf(Memory& memory)
{
    if (!memory.stream)
        return {};
    std::fflush(memory.stream);
    return std::string(memory.text, memory.size);
}

} // namespace vantorix::cli
