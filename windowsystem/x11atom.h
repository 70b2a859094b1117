// Looks up an X atom by name on Qt's own X connection.
#pragma once

#include <cstdint>
#include <xcb/xcb.h>

namespace korvalin {

// The atom's number, or 0 when the server does not answer.
std::uint32_t internX11Atom(xcb_connection_t* connection, const char* name);

} // namespace korvalin
