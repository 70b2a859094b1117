// Keeps a fixed-size window out of the maximised state. min = max stops most
// window managers; fluxbox maximises such a window anyway (its Alt+F10, or a
// _NET_WM_STATE request), so the window asks to be normal again at once; a
// fixed-size window that is resized all the same asks for its size back.
#pragma once

class QWidget;

namespace korvalin {

void refuseMaximising(QWidget* window);

} // namespace korvalin
