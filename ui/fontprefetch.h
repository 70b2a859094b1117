// Asks the kernel to read the files of the window's faces ahead, at the very start: from a
// cold page cache each would otherwise be read piece by piece when the window first uses it.
#pragma once

#include <span>

namespace korvalin {

// Where Debian's font packages put the faces the window and its notices are set in
// (fonts-liberation2 moved its folder between Debian 12 and 13; both are named).
std::span<const char* const> designFontFiles();

// Starts the reading and returns at once; a file that is not there is passed over.
void prefetchDesignFontFiles();

} // namespace korvalin
