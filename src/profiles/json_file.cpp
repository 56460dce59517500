#include "json_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <memory>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <json/reader.h>
#include <json/writer.h>

#include "file_problems.h"
#include "json_temporaries.h"
#include "platform/debug_line.h"
#include "platform/regular_file.h"
#include "platform/unique_fd.h"
#include "plain_json_reader.h"
#include "styled_json_text.h"
#include "utf8_text.h"

namespace vantorix {
namespace {

std::atomic<JsonCommitHook> g_commitHook{nullptr};

struct FileText {
    std::string text;
    JsonFileState state = JsonFileState::Missing;
};

FileText unreadable()
{
    return {{}, JsonFileState::Unreadable};
}

// Only regular files are read, and at most kMaxJsonFileBytes of them: a
// FIFO or device node named like a profile must not block or flood the
// reader.
FileText readWholeFile(const std::filesystem::path& path)
{
    if (path.empty())
        return {};
    errno = 0;
    FileBytes file = readRegularFile(path, kMaxJsonFileBytes);
    debugLinef("readjsonFile 错误吗：：%d\n", file.state == FileRead::Read ? 0 : errno);
    switch (file.state) {
    case FileRead::Read:
        if (file.bytes.empty())
            return {};
        return {std::move(file.bytes), JsonFileState::Read};
    case FileRead::Missing:
        return {};
    case FileRead::TooLarge:
        debugLine("readjsonFile: file too large: " + path.string());
        return unreadable();
    case FileRead::NotRegular:
    case FileRead::Failed:
        break;
    }
    return unreadable();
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
// in-place write would, and leaves the link alone; but only a link of the
// user's own is followed. A link someone else planted in a folder we write
// (a shared /tmp tree) could otherwise send our write onto any file the user
// may replace. Nothing when the write must not go ahead.
std::optional<std::filesystem::path> resolvedTarget(const std::filesystem::path& path)
{
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
        return path;
    if (link.st_uid != ::geteuid()) {
        debugLinef("writejsonFile: %s is a link of another user; not followed", path.c_str());
        return std::nullopt;
    }
    std::error_code error;
    auto resolved = std::filesystem::weakly_canonical(path, error);
    if (error)
        return std::nullopt;
    return resolved;
}

// Opens a fresh temporary file beside the target; O_EXCL keeps two writers
// from sharing one.
int openTemporary(const std::filesystem::path& target, std::filesystem::path& temporary)
{
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = jsonTemporaryPath(target, ::getpid(), counter.fetch_add(1));
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

void syncFolder(const std::filesystem::path& target)
{
    const auto folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid())
        ::fsync(dir.get());
}

// The reader turns a lone "\udc00" escape into bytes that are not UTF-8, so
// the decoded texts are checked as well as the file's.
bool textsAreUtf8(const Json::Value& value)
{
    if (value.isString()) {
        const char* begin = nullptr;
        const char* end = nullptr;
        return !value.getString(&begin, &end) || isValidUtf8(std::string_view(begin, end - begin));
    }
    if (value.isObject()) {
        for (auto member = value.begin(); member != value.end(); ++member)
            if (!isValidUtf8(member.name()) || !textsAreUtf8(*member))
                return false;
        return true;
    }
    if (value.isArray()) {
        for (const Json::Value& element : value)
            if (!textsAreUtf8(element))
                return false;
    }
    return true;
}

// Nothing when the text is refused; a text of "null" is a null document.
std::optional<Json::Value> parseDocument(std::string_view text)
{
    // Our texts are UTF-8; a file that is not would be changed by the next
    // save without the user knowing, so it is refused as broken.
    if (text.empty() || text.size() > kMaxJsonFileBytes || !isValidUtf8(text))
        return std::nullopt;
    // The reader takes a zero byte for the end of the text; whatever follows
    // one would be dropped silently.
    if (text.find('\0') != std::string_view::npos)
        return std::nullopt;

    if (std::optional<Json::Value> plain = readPlainJson(text))
        return plain;

    Json::CharReaderBuilder builder;
    builder["collectComments"] = true;
    builder["allowComments"] = true;
    builder["stackLimit"] = kMaxJsonDepth;
    // Text after the document would be dropped by the next save.
    builder["failIfExtra"] = true;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());

    // The library's reader takes a block comment that has no end as ended
    // when the text's last byte is a slash ("/*/", or a file cut off at
    // "/* see http:/"); the comment would be saved as it is and the saved
    // file would no longer read. With a line end after the text such a
    // comment is refused, and nothing else changes: white space may follow
    // a document.
    const std::string ended = std::string(text) + '\n';
    Json::Value root;
    std::string errors;
    try {
        if (!reader->parse(ended.data(), ended.data() + ended.size(), &root, &errors))
            return std::nullopt;
    } catch (const std::exception&) {
        // The depth limit is enforced by an exception.
        return std::nullopt;
    }
    if (!textsAreUtf8(root))
        return std::nullopt;
    return root;
}

// StyledWriter takes a blank at the end of the text so far for indentation
// of its own: after a "//" comment that ends in a blank it puts the next
// value or closing bracket on the comment's line, where the comment swallows
// it, and the saved file no longer reads. Blanks that end a comment mean
// nothing, so they are dropped from the copy that is written.
void trimCommentEnds(Json::Value& value)
{
    for (const Json::CommentPlacement placement :
         {Json::commentBefore, Json::commentAfterOnSameLine, Json::commentAfter}) {
        if (!value.hasComment(placement))
            continue;
        std::string comment = value.getComment(placement);
        comment.erase(comment.find_last_not_of(" \t") + 1);
        value.setComment(comment, placement);
    }
    if (value.isObject() || value.isArray())
        for (Json::Value& child : value)
            trimCommentEnds(child);
}

Json::Value withCommentEndsTrimmed(const Json::Value& value)
{
    Json::Value copy = value;
    trimCommentEnds(copy);
    return copy;
}

bool replaceFile(const std::filesystem::path& target, std::string_view text)
{
    std::filesystem::path temporary;
    UniqueFd file(openTemporary(target, temporary));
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

} // namespace

Json::Value parseJsonText(std::string_view text)
{
    return parseDocument(text).value_or(Json::Value());
}

JsonFileContent readJsonFileContent(const std::filesystem::path& path)
{
    FileText file = readWholeFile(path);
    if (file.state != JsonFileState::Read) {
        // An empty text names its path in the debug output.
        debugLine(path.string());
        return {Json::Value(), file.state};
    }
    std::optional<Json::Value> document = parseDocument(file.text);
    if (!document) {
        debugLine("readjsonFile: not a document we accept: " + path.string());
        return {Json::Value(), JsonFileState::Unreadable};
    }
    return {std::move(*document), JsonFileState::Read};
}

bool holdsObjectOrNothing(const JsonFileContent& content)
{
    return content.state != JsonFileState::Unreadable && (content.document.isObject() || content.document.isNull());
}

Json::Value readjsonFile(const std::filesystem::path& path)
{
    return readJsonFileContent(path).document;
}

std::string jsonFileText(const Json::Value& value)
{
    if (std::optional<std::string> text = styledJsonText(value))
        return std::move(*text);
    // StyledWriter ends the document with one LF; a text-mode stream would
    // have turned every LF into CR LF.
    Json::StyledWriter writer;
    const std::string styled = writer.write(withCommentEndsTrimmed(value));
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
    if (writeFileBytes(path, jsonFileText(value)))
        return true;
    if (!path.empty())
        reportFileProblem({FileProblem::SaveFailed, path, {}});
    return false;
}

bool writeFileBytes(const std::filesystem::path& path, std::string_view bytes)
{
    if (path.empty())
        return false;
    const std::optional<std::filesystem::path> target = resolvedTarget(path);
    if (!target)
        return false;
    // A FIFO or a device node is never replaced by a file of ours: the
    // user named a place to write, not a node to swap out.
    if (!isRegularFileOrMissing(*target)) {
        debugLinef("writejsonFile: %s is not a regular file; not replaced", target->c_str());
        return false;
    }
    removeStaleJsonTemporaries(target->parent_path());
    return replaceFile(*target, bytes);
}

void setJsonCommitHookForTesting(JsonCommitHook hook)
{
    g_commitHook.store(hook);
}

} // namespace vantorix
