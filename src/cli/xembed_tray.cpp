/*
 * Asks the X server named by $DISPLAY whether any client owns the selection _NET_SYSTEM_TRAY_S
 * followed by the connection's screen number, freeing the connection and each reply through
 * unique_ptr deleters on every return; a build without xcb compiles a stub that always answers
 * false.
 */
#include "cli/xembed_tray.h"

#include <cstdlib>
#include <memory>
#include <string>

#ifdef VANTORIX_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace vantorix::cli {

#ifdef VANTORIX_HAVE_XCB

bool XEmbedTrayRuns()
{
    const char* display = std::getenv("DISPLAY");
    // An unset or empty DISPLAY ends here, before xcb_connect is asked to find a display.
    if (!display || !*display)
        return false;
    int screen = 0;
    // With a null display name xcb_connect reads DISPLAY itself and stores its screen number in
    // `screen`, so ":0.1" makes the name _NET_SYSTEM_TRAY_S1.
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection(xcb_connect(nullptr, &screen),
                                                                                   xcb_disconnect);
    // A failed connect is reported through xcb_connection_has_error, so both checks are needed.
    if (!connection || xcb_connection_has_error(connection.get()))
        return false;
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
    // Only an existing name: one that no tray ever took has no owner either.
    const std::unique_ptr<xcb_intern_atom_reply_t, void (*)(void*)> atom(
        xcb_intern_atom_reply(connection.get(),
                              xcb_intern_atom(connection.get(), 1, static_cast<std::uint16_t>(name.size()), name.c_str()),
                              nullptr),
        std::free);
    // XCB_ATOM_NONE is the answer to only_if_exists for a name the server has never interned.
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, void (*)(void*)> owner(
        xcb_get_selection_owner_reply(connection.get(), xcb_get_selection_owner(connection.get(), atom->atom), nullptr),
        std::free);
    // XCB_NONE as owner means no client holds the selection.
    return owner && owner->owner != XCB_NONE;
}

#else

bool XEmbedTrayRuns()
{
    return false;
}

#endif

} // namespace vantorix::cli
