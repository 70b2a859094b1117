// The number cells as a screen reader meets them: one table of the rows and
// columns the window draws, each cell named by its number and its symbol, with
// the instruction lines and the buttons beside it. Nothing is built until a
// reader first asks.
#pragma once

#include "engine/numbertable.h"

#include <array>

class QAccessibleInterface;
class QLineEdit;
class QObject;
class QWidget;

namespace korvalin {

using NumberCells = std::array<QLineEdit*, NumberCount>;

// The window states which of its children are the number cells, by number;
// cells must outlive nothing but the window. Cheap: no accessible object is
// made here.
void registerNumberCells(QWidget* window, const NumberCells& cells);

// The number whose cell the object is, or -1 for anything else.
int numberOfCell(const QObject* object);

// The accessible interfaces of a window that registers its cells and of a
// cell, for the accessibility factory; nullptr for an object of another kind.
// They find the table and the cell's number when a reader asks.
QAccessibleInterface* numberTableWindowInterface(QObject* object);
QAccessibleInterface* numberCellInterface(QObject* object);

} // namespace korvalin
