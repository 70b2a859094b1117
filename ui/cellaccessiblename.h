// What a cell tells a screen reader by name: its symbol, spelled out where a
// reader might say nothing.
#pragma once

class QLineEdit;

namespace korvalin {

// Keeps a cell's accessible name and description on what the cell holds, so
// that a reader going by its name (Orca's flat review) hears the symbol; the
// number comes from the label that names the cell.
void followCellText(QLineEdit* cell);

} // namespace korvalin
