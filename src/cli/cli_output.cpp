/*
 * Lets commands print either to the process's own streams or into per-thread overrides. CliOut and
 * CliErr read thread_local pointers. ScopedCliStreams swaps those pointers and restores them, so
 * scopes nest. CapturedCliStreams opens two open_memstream buffers and installs them through its
 * m_scope member, which is declared after both buffers so they exist before it is built.
 * TerminalText escapes whatever printableSequence does not accept.
 */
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

// Saves the thread's current streams, not the process defaults, so an inner scope puts back the
// outer one.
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

// open_memstream may fail and leave a stream null; textOf then reads as empty.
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
    // The memstream updates text and size only on a flush or close, so this makes them current.
    std::fflush(memory.stream);
    return std::string(memory.text, memory.size);
}

namespace {

// The length of the well-formed UTF-8 sequence at the start of `text` that
// is no control character; 0 for anything else.
std::size_t printableSequence(std::string_view text)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    // Printable ASCII passes except the backslash, which is escaped so a \xNN in the output always
    // means an escaped byte.
    if (lead >= 0x20 && lead < 0x7f)
        return lead == '\\' ? 0 : 1;
    std::size_t length = 0;
    char32_t point = 0;
    // Leads C0 and C1 are left out because they can only start an overlong two-byte form. F4 is
    // the highest lead below U+10FFFF.
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        point = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        point = lead & 0x0f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        point = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xc0) != 0x80)
            return 0;
        point = (point << 6) | (byte(i) & 0x3f);
    }
    // Smallest code point for each length, which rejects overlong forms: E0 80 80 decodes to 0,
    // below 0x800.
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool wellFormed = point >= least[length] && point <= 0x10ffff && (point < 0xd800 || point > 0xdfff);
    // C1 controls arrive as C2 80 to C2 9F.
    const bool c1Control = point >= 0x80 && point <= 0x9f;
    return wellFormed && !c1Control ? length : 0;
}

} // namespace

std::string TerminalText(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = printableSequence(text);
        if (length > 0) {
            shown.append(text.substr(0, length));
            text.remove_prefix(length);
            continue;
        }
        // "\x", two hex digits and the NUL fill exactly five bytes.
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(text.front()));
        shown += escaped;
        // Only the first byte is escaped. The rest are checked again, so each stray continuation
        // byte of a broken sequence is escaped on its own.
        text.remove_prefix(1);
    }
    return shown;
}

} // namespace vantorix::cli
