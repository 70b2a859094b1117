// The program's Wayland requests (wayland/glue.h), loaded the first time a native
// Wayland session asks for them.
#pragma once

#include "wayland/glue.h"

namespace korvalin {

// The module's requests, or null, said once on stderr, where it cannot be loaded;
// null off Wayland without loading anything.
const KorvalinWaylandGlue* waylandGlue();

} // namespace korvalin
