// The accessible interfaces Qt cannot guess for the program's own widgets: the
// main window is a frame, a message box a modal alert named by its title, and
// the box's painted text block is static text that screen readers can read.
#pragma once

namespace korvalin {

// Registers them with Qt's accessibility; once per process, before the widgets
// are first asked for.
void installAccessibility();

} // namespace korvalin
