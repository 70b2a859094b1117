// Whether the program can reach a window system before Qt tries: Qt aborts,
// and may leave a core file, when its platform plugin cannot connect.
#pragma once

#include <string>

namespace korvalin {

// Empty when the platform Qt will pick looks usable; otherwise the line to
// print, saying what is missing and how to get a display. Only X11 is checked
// here; other platforms are left to Qt (see failStartCleanly).
std::string displayProblem(int argc, char** argv);

// Until stopFailingStartCleanly(), a fatal Qt message (its platform plugin
// failing) prints one line and ends the program with status 1 instead of abort.
void failStartCleanly();
void stopFailingStartCleanly();

} // namespace korvalin
