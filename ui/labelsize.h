// The size a one-line plain-text label takes when it sizes itself to its text.
#pragma once

#include <QSize>

class QLabel;

namespace korvalin {

// What QLabel::sizeHint() gives for a plain-text label without word wrap, from one
// text layout. QLabel's own hint lays the text out three times (for its preferred,
// one-line and narrowest sizes), and 102 labels at start-up would pay for two
// layouts whose answers such a label never uses (bench/README.md has the cost).
QSize oneLineLabelSize(const QLabel* label);

// True when a label draws its text with nothing around it: plain text, no word wrap,
// margin, indent, frame or contents margins. The size above and OneLineLabel's own
// layout both rest on it.
bool drawsTextBare(const QLabel* label);

} // namespace korvalin
