#pragma once

#include <filesystem>

namespace vantorix::app {

// The desktop's fonts reach the program through fontconfig, the Chinese ones
// included. Fonts of the program's own, where a build ships some, live in
// share/vantorix/fonts beside the default data.
std::filesystem::path PrivateFontFolder();

// Makes every font file (.ttf, .otf, .ttc) in `folder` available to this
// process; a missing folder or an unreadable file is skipped. Returns how
// many were loaded.
int LoadPrivateFonts(const std::filesystem::path& folder = PrivateFontFolder());

} // namespace vantorix::app
