#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include <json/value.h>

namespace vantorix {

// The only way JSON files are read and written.

// Documents larger than this are refused (read as null): no profile, macro or
// lighting file comes near it, and the whole text is held in memory.
inline constexpr std::size_t kMaxJsonFileBytes = 16u * 1024u * 1024u;

// Deepest nesting the reader accepts; deeper documents read as null. Our own
// files nest about six levels.
inline constexpr int kMaxJsonDepth = 64;

// How a read went. A missing or empty file is Missing: there is nothing in
// it to lose. Unreadable means the file is there but holds no document we
// accept (not JSON, a number out of range, a lone surrogate, broken UTF-8,
// text after the end of the document, too large, too deep, not a regular
// file, no permission), so writing over it would lose the user's data.
enum class JsonFileState { Read, Missing, Unreadable };

struct JsonFileContent {
    Json::Value document; // null unless Read
    JsonFileState state = JsonFileState::Missing;
};

// Reads a whole JSON file; comments are allowed and kept. Writes the debug
// line "readjsonFile 错误吗：：<errno>" on each call.
JsonFileContent readJsonFileContent(const std::filesystem::path& path);

// Whether the read found what a file the program writes can hold: an
// object, or nothing (a missing or empty file). Every file the program
// writes holds an object; another document (an array, a bare text) would
// be lost to the next save, which writes an object in its place.
bool holdsObjectOrNothing(const JsonFileContent& content);

// The document of readJsonFileContent: null for a missing or unreadable
// file, for readers that only take what they find (default data, effect
// files). A reader whose caller may write the file back uses
// readUserJsonFile (user_json_file.h) instead.
Json::Value readjsonFile(const std::filesystem::path& path);

// Writes the document in the styled form (three-space indentation, right
// margin 74) with CR LF line ends and one line end at the end of the file.
// The text goes to a temporary file in the same folder, is synced and then
// renamed over the target, so an interrupted write leaves the previous file
// whole; temporaries that interrupted saves left in the folder are removed
// first. A symbolic link is followed only when it is the user's own, and a
// target that is there but not a regular file (a FIFO, a device node) is
// never replaced. Returns false when the file could not be replaced: the old file is
// then untouched and the failure has been reported (file_problems.h), so
// the user learns that the change was not kept.
bool writejsonFile(const std::filesystem::path& path, const Json::Value& value);

// Replaces the file with exactly `bytes` the way writejsonFile does
// (temporary file beside it, synced, renamed over it), for files that are
// copied whole. False when the file could not be replaced: the old file is
// then untouched; nothing is reported, the caller tells the user.
bool writeFileBytes(const std::filesystem::path& path, std::string_view bytes);

// The exact bytes writejsonFile puts into a file.
std::string jsonFileText(const Json::Value& value);

// Parses a text with the same rules and limits as readjsonFile; null when the
// text is empty, too large, too deep, not UTF-8, not JSON or followed by more
// than white space and comments.
Json::Value parseJsonText(std::string_view text);

// Test seam: called once the temporary file is complete and synced, just
// before it replaces the target. Returning false abandons the write as an
// interruption would. Pass nullptr to remove it.
using JsonCommitHook = bool (*)(const std::filesystem::path& temporary,
                                const std::filesystem::path& target);
void setJsonCommitHookForTesting(JsonCommitHook hook);

} // namespace vantorix
