// The program's icon, a crystal ball with a 9, for the window and the taskbar
// entry: the 32 pixel design and its 64 pixel drawing for high-DPI screens.
#pragma once

#include <QIcon>

namespace korvalin {

QIcon applicationIcon();

} // namespace korvalin
