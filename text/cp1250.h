// The program's one conversion of its 8-bit texts into characters: Windows-1250,
// the 8-bit set of Serbian Latin desktops.
#pragma once

#include <QString>

#include <string_view>

namespace korvalin {

// Converts up to the first byte 0, which ends an 8-bit text.
QString fromWindows1250(std::string_view bytes);

} // namespace korvalin
