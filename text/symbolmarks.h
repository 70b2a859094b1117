// How a character with no glyph of its own is drawn, the same in the cells and
// in the message boxes, so that a symbol looks alike wherever it is shown.
#pragma once

#include <QString>

namespace korvalin {

// The text as it is drawn: every control character but tab, line feed and
// carriage return (white space, blank in cells and boxes alike) is replaced by
// one visible mark, U+FFFD, one character for one, so offsets stay the same.
QString withVisibleMarks(const QString& text);

} // namespace korvalin
