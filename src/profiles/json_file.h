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

// Reads a whole JSON file; comments are allowed and kept. A missing,
// unreadable, empty, oversize, over-deep or unparsable file yields a null
// value. Nothing is reported to the caller: every reader treats null as
// absent. Writes the debug line "readjsonFile 错误吗：：<errno>" on each call.
Json::Value readjsonFile(const std::filesystem::path& path);

// Writes the document in the styled form (three-space indentation, right
// margin 74) with CR LF line ends and one line end at the end of the file.
// The text goes to a temporary file in the same folder, is synced and then
// renamed over the target, so an interrupted write leaves the previous file
// whole. Returns false when the file could not be replaced (the old file is
// then untouched); callers that follow the "writer reports no failure"
// contract may ignore it.
bool writejsonFile(const std::filesystem::path& path, const Json::Value& value);

// The exact bytes writejsonFile puts into a file.
std::string jsonFileText(const Json::Value& value);

// Parses a text with the same rules and limits as readjsonFile; null when the
// text is empty, too large, too deep or not JSON.
Json::Value parseJsonText(std::string_view text);

// Test seam: called once the temporary file is complete and synced, just
// before it replaces the target. Returning false abandons the write as an
// interruption would. Pass nullptr to remove it.
using JsonCommitHook = bool (*)(const std::filesystem::path& temporary,
                                const std::filesystem::path& target);
void setJsonCommitHookForTesting(JsonCommitHook hook);

} // namespace vantorix
