// Looks up an X atom by name on Qt's own X connection.
#pragma once

#include <cstdint>

// Declared, not included, so that this header names no xcb header.
struct xcb_connection_t;

namespace korvalin {

// The atom's number, or 0 when the server does not answer.
std::uint32_t internX11Atom(xcb_connection_t* connection, const char* name);

} // namespace korvalin
