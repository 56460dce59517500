#pragma once

namespace vantorix::app {

// Makes the program's own fonts from "Font/" beside the executable
// available to this process; a missing or unreadable file is skipped.
// Returns how many were loaded.
int LoadPrivateFonts();

} // namespace vantorix::app
