// The accessible interfaces Qt cannot guess for the program's own widgets: the
// main window is a frame, a message box a modal alert named by its title, and
// the box's painted text block is static text that screen readers can read.
// The cells reach a reader as one table (accessibilitycells.h), without a
// stream of edit events for every symbol dealt.
#pragma once

namespace korvalin {

// Registers them with Qt's accessibility; once per process, before the widgets
// are first asked for. The application does it at start-up, so the widgets
// themselves know nothing of it.
void installAccessibility();

} // namespace korvalin
