// The window's three design fonts, resolved to installed look-alikes at the
// design's character heights in pixels, whatever the display's DPI setting. Each
// names an installed family: the design's where it exists, else Liberation Sans
// (Arial's metrics), DejaVu Sans for Arial Black, or the next look-alike.
#pragma once

#include <QFont>

namespace korvalin {

// Names metric-compatible substitutes for the Windows families; once per process.
void installFontSubstitutes();

QFont windowFont();      // "MS Sans Serif", 11 px: labels, cells, the again button
QFont instructionFont(); // "Arial Black", 13 px: the two instruction lines
QFont guessButtonFont(); // "Arial" bold, 19 px: the guess button

} // namespace korvalin
