/*
 * Reads and rewrites a small INI settings file line by line. readLines loads it through
 * readRegularFile, sectionOf and entryOf classify each line, value scans for a matching key, and
 * setValue edits the list of lines and hands the whole text to writeWhole. Nothing but the file
 * path is kept between calls, so each read or write sees the file as it is on disk. A write goes
 * to a sibling ".new" file, which is synced and then renamed over the settings file.
 */
#include "settings_store.h"

#include <sstream>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "folders.h"
#include "regular_file.h"
#include "unique_fd.h"

namespace vantorix {

namespace {

constexpr char kFileName[] = "settings.ini";
constexpr std::size_t kMaxSettingsFileBytes = 1024 * 1024;

std::string_view trimmed(std::string_view text)
{
    // Only spaces, tabs and carriage returns are trimmed, so a file with CRLF line ends reads the
    // same as one with LF.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::vector<std::string> readLines(const std::filesystem::path& file)
{
    std::vector<std::string> lines;
    // A settings file is a few lines; anything else (a FIFO, a link to a
    // device, a huge file) reads as no settings.
    const FileBytes text = readRegularFile(file, kMaxSettingsFileBytes);
    // A missing, refused or failed file leaves bytes empty, which gives no lines at all.
    std::istringstream in(text.bytes);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The section a "[name]" line opens, or nothing for any other line.
std::optional<std::string_view> sectionOf(std::string_view line)
{
    line = trimmed(line);
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']')
        return trimmed(line.substr(1, line.size() - 2));
    return std::nullopt;
}

// The key of a "key=value" line and where its value starts.
std::optional<std::pair<std::string_view, std::string_view>> entryOf(std::string_view line)
{
    const auto equals = line.find('=');
    // A comment line is skipped even when it holds an equals sign; the key is everything before
    // the first '=', so a value may itself contain '='.
    if (equals == std::string_view::npos || trimmed(line).starts_with(';') || trimmed(line).starts_with('#'))
        return std::nullopt;
    return std::pair{trimmed(line.substr(0, equals)), trimmed(line.substr(equals + 1))};
}

bool writeWhole(const std::filesystem::path& file, const std::string& text)
{
    std::error_code error;
    // Its error is not checked here: a folder that could not be made makes the open below fail
    // instead.
    std::filesystem::create_directories(file.parent_path(), error);
    const std::filesystem::path temporary = file.string() + ".new";
    {
        // A fresh file, never one a link points at: a link left at this
        // name is removed with whatever else was there.
        ::unlink(temporary.c_str());
        // O_EXCL with O_NOFOLLOW makes the open fail rather than write through anything that
        // reappeared at this name; mode 0600 keeps the file to its owner.
        UniqueFd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd.valid())
            return false;
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(fd.get(), text.data() + done, text.size() - done);
            // A zero or negative write ends the save, and the partial temporary file is removed,
            // so the settings file is never replaced by it.
            if (n <= 0) {
                std::filesystem::remove(temporary, error);
                return false;
            }
            done += static_cast<std::size_t>(n);
        }
        // The data reaches the disk before the rename, so a crash after the rename cannot leave an
        // empty or partial file under the real name.
        if (::fsync(fd.get()) != 0) {
            std::filesystem::remove(temporary, error);
            return false;
        }
    }
    // The rename replaces the old file in one step, so readers see either the old text or the new.
    std::filesystem::rename(temporary, file, error);
    if (!error)
        return true;
    // The clean-up has its own error: the save failed whatever it gives.
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return false;
}

} // namespace

SettingsStore SettingsStore::user()
{
    return SettingsStore(UserConfigFolder() / kFileName);
}

std::optional<std::string> SettingsStore::value(std::string_view section, std::string_view key) const
{
    bool inSection = false;
    for (const std::string& line : readLines(m_file)) {
        if (const auto opened = sectionOf(line)) {
            // A later header for the same section reopens it, so a key may be found in any
            // occurrence of the section; the first match in file order wins.
            inSection = *opened == section;
            continue;
        }
        if (const auto entry = entryOf(line); inSection && entry && entry->first == key)
            return std::string(entry->second);
    }
    return std::nullopt;
}

bool SettingsStore::setValue(std::string_view section, std::string_view key, std::string_view value)
{
    // A '[' in the key is refused because the key "[a" with the value "b]" would make the line
    // "[a=b]", which reads back as a section header.
    if (value.find_first_of("\r\n") != std::string_view::npos || key.find_first_of("=\r\n[") != std::string_view::npos)
        return false;
    const std::string newLine = std::string(key) + "=" + std::string(value);
    std::vector<std::string> lines = readLines(m_file);
    bool inSection = false;
    std::optional<std::size_t> sectionEnd; // where a new key of the section goes
    bool replaced = false;
    // The scan ends at the first replaced line, so a duplicate of the key further down keeps its
    // old value.
    for (std::size_t i = 0; i < lines.size() && !replaced; ++i) {
        if (const auto opened = sectionOf(lines[i])) {
            inSection = *opened == section;
            if (inSection)
                sectionEnd = i + 1;
            continue;
        }
        if (!inSection)
            continue;
        if (const auto entry = entryOf(lines[i]); entry && entry->first == key) {
            lines[i] = newLine;
            replaced = true;
        } else if (!trimmed(lines[i]).empty()) {
            sectionEnd = i + 1;
        }
    }
    if (!replaced) {
        if (sectionEnd) {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*sectionEnd), newLine);
        } else {
            // No header for the section exists, so one is appended at the end with the new line
            // under it.
            lines.push_back("[" + std::string(section) + "]");
            lines.push_back(newLine);
        }
    }
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return writeWhole(m_file, text);
}

std::optional<bool> SettingsStore::flag(std::string_view section, std::string_view key) const
{
    const auto text = value(section, key);
    if (!text)
        return std::nullopt;
    // The value is already trimmed, so " true " counts; any other text, such as "yes", gives
    // nothing rather than false.
    if (*text == "1" || *text == "true")
        return true;
    if (*text == "0" || *text == "false")
        return false;
    return std::nullopt;
}

bool SettingsStore::setFlag(std::string_view section, std::string_view key, bool on)
{
    return setValue(section, key, on ? "1" : "0");
}

} // namespace vantorix
