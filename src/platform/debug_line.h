#pragma once

#include <string_view>

namespace vantorix {

// Writes one diagnostic line (UTF-8). Silent unless VANTORIX_DEBUG=1 (to
// stderr) or VANTORIX_DEBUG_FILE=<path> (appended) is set. A trailing line end
// is added when the text has none. Safe from any thread.
void debugLine(std::string_view text);

// printf-style form for the lines that carry numbers.
[[gnu::format(printf, 1, 2)]] void debugLinef(const char* format, ...);

bool debugEnabled();

} // namespace vantorix
