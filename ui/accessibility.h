// The accessible interfaces Qt cannot guess for the program's own widgets: the
// main window is a frame, a message box a modal alert named by its title, and
// the box's painted text block is static text that screen readers can read.
// And what the cells tell a screen reader: their symbol, by name where a reader
// might say nothing, but no stream of edit events for every symbol dealt.
#pragma once

class QLineEdit;

namespace korvalin {

// Registers them with Qt's accessibility; once per process, before the widgets
// are first asked for.
void installAccessibility();

// Keeps a cell's accessible name and description on what the cell holds, so
// that a reader going by its name (Orca's flat review) hears the symbol; the
// number comes from the label that names the cell.
void followCellText(QLineEdit* cell);

} // namespace korvalin
