#include "json_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <memory>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <json/reader.h>
#include <json/writer.h>

#include "platform/debug_line.h"

namespace vantorix {
namespace {

std::atomic<JsonCommitHook> g_commitHook{nullptr};

// Closes a descriptor on every path out.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Closes now so that a failing close (a late write error) is seen.
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

// Reads at most kMaxJsonFileBytes + 1 bytes, so an oversize file is seen as
// such even while it grows. Only regular files are read: a FIFO or device
// node named like a profile must not block or flood the reader.
std::string readWholeFile(const std::filesystem::path& path, bool& oversize)
{
    oversize = false;
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    debugLinef("readjsonFile 错误吗：：%d\n", file.valid() ? 0 : errno);
    if (!file.valid())
        return {};

    struct stat info {};
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    if (static_cast<unsigned long long>(info.st_size) > kMaxJsonFileBytes) {
        oversize = true;
        return {};
    }

    std::string text;
    text.resize(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t filled = 0;
    for (;;) {
        if (filled == text.size()) {
            if (text.size() > kMaxJsonFileBytes) {
                oversize = true;
                return {};
            }
            text.resize(std::min(text.size() * 2, kMaxJsonFileBytes + 1));
        }
        const ssize_t got = ::read(file.get(), text.data() + filled, text.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return {};
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    if (filled > kMaxJsonFileBytes) {
        oversize = true;
        return {};
    }
    text.resize(filled);
    return text;
}

bool writeAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t put = ::write(fd, text.data(), text.size());
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

// A write through a symbolic link replaces the file it points at, as an
// in-place write would, and leaves the link alone.
std::filesystem::path resolvedTarget(const std::filesystem::path& path)
{
    std::error_code error;
    if (!std::filesystem::is_symlink(path, error))
        return path;
    auto resolved = std::filesystem::weakly_canonical(path, error);
    return error ? path : resolved;
}

// Opens a fresh temporary file beside the target; O_EXCL keeps two writers
// from sharing one.
int openTemporary(const std::filesystem::path& target, std::filesystem::path& temporary)
{
    static std::atomic<unsigned> counter{0};
    const auto folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder / ("." + target.filename().string() + "." + std::to_string(::getpid()) + "."
                              + std::to_string(counter.fetch_add(1)) + ".tmp");
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

void syncFolder(const std::filesystem::path& target)
{
    const auto folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid())
        ::fsync(dir.get());
}

} // namespace

Json::Value parseJsonText(std::string_view text)
{
    if (text.empty() || text.size() > kMaxJsonFileBytes)
        return Json::Value();

    Json::CharReaderBuilder builder;
    builder["collectComments"] = true;
    builder["allowComments"] = true;
    builder["stackLimit"] = kMaxJsonDepth;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());

    Json::Value root;
    std::string errors;
    try {
        if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors))
            return Json::Value();
    } catch (const std::exception&) {
        // The depth limit is enforced by an exception.
        return Json::Value();
    }
    return root;
}

Json::Value readjsonFile(const std::filesystem::path& path)
{
    bool oversize = false;
    const std::string text = readWholeFile(path, oversize);
    if (oversize) {
        debugLine("readjsonFile: file too large, ignored: " + path.string());
        return Json::Value();
    }
    if (text.empty()) {
        debugLine(path.string());
        return Json::Value();
    }
    return parseJsonText(text);
}

std::string jsonFileText(const Json::Value& value)
{
    // StyledWriter ends the document with one LF; a text-mode stream would
    // have turned every LF into CR LF.
    Json::StyledWriter writer;
    const std::string styled = writer.write(value);
    std::string text;
    text.reserve(styled.size() + styled.size() / 8);
    for (char c : styled) {
        if (c == '\n')
            text += '\r';
        text += c;
    }
    return text;
}

bool writejsonFile(const std::filesystem::path& path, const Json::Value& value)
{
    if (path.empty())
        return false;
    const std::string text = jsonFileText(value);
    const auto target = resolvedTarget(path);

    std::filesystem::path temporary;
    FileDescriptor file(openTemporary(target, temporary));
    if (!file.valid()) {
        debugLinef("writejsonFile: cannot create a temporary file beside %s (%d)", target.c_str(), errno);
        return false;
    }

    // The replacement keeps the old file's permissions.
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0)
        ::fchmod(file.get(), old.st_mode & 07777);

    const bool written = writeAll(file.get(), text) && ::fsync(file.get()) == 0;
    if (!file.close() || !written) {
        debugLinef("writejsonFile: writing %s failed (%d)", target.c_str(), errno);
        ::unlink(temporary.c_str());
        return false;
    }

    if (const JsonCommitHook hook = g_commitHook.load(); hook && !hook(temporary, target)) {
        ::unlink(temporary.c_str());
        return false;
    }

    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        debugLinef("writejsonFile: replacing %s failed (%d)", target.c_str(), errno);
        ::unlink(temporary.c_str());
        return false;
    }
    syncFolder(target);
    return true;
}

void setJsonCommitHookForTesting(JsonCommitHook hook)
{
    g_commitHook.store(hook);
}

} // namespace vantorix
