#pragma once

#include <QString>

namespace vantorix::app {

class CMainWnd;

// Once the devices present have come up (or after a bound), saves a picture
// of the window to `path` and ends the program.
void SaveScreenshotWhenReady(CMainWnd& window, const QString& path);

// Renders the window to a PNG file now; false when it cannot be written.
bool SaveWindowPicture(CMainWnd& window, const QString& path);

} // namespace vantorix::app
