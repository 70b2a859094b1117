// The program's icon, a crystal ball with a 9, for the window, the taskbar
// entry and the desktop: the 32 pixel design and its 64 and 128 pixel drawings.
#pragma once

#include <QIcon>

namespace korvalin {

QIcon applicationIcon();

} // namespace korvalin
