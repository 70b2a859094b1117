// The size a one-line plain-text label takes when it sizes itself to its text.
#pragma once

#include <QSize>

class QLabel;

namespace korvalin {

// What QLabel::sizeHint() gives for a plain-text label without word wrap, from one
// text layout. QLabel's own hint lays the text out three times (for its preferred,
// one-line and narrowest sizes): 102 labels at start-up, about 6.6 M instructions
// spent on the two layouts whose answers such a label never uses.
QSize oneLineLabelSize(const QLabel* label);

} // namespace korvalin
