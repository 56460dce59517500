#pragma once

namespace vantorix::cli {

// Whether an XEmbed notification area (a "system tray") runs on the X display
// of $DISPLAY: somebody owns the selection _NET_SYSTEM_TRAY_S<screen>. False
// without a display, and in a build without xcb.
bool XEmbedTrayRuns();

} // namespace vantorix::cli
