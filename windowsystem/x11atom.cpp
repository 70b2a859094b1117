/*
 * Interns an atom in one blocking round trip to the X server.
 */
#include "windowsystem/x11atom.h"

#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace korvalin {

std::uint32_t internX11Atom(xcb_connection_t* connection, const char* name)
{
    // The 0 is only_if_exists: a name the server lacks is created, not refused.
    const auto cookie = xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply)
        return 0;
    const std::uint32_t atom = reply->atom;
    std::free(reply);
    return atom;
}

} // namespace korvalin
