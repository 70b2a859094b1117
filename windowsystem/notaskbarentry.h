// Asks the window manager to give a window no taskbar or pager entry of its
// own. Qt has no call for it: on X11 the window's _NET_WM_STATE must carry
// the two atoms before it is mapped, and Qt keeps atoms it finds there.
#pragma once

class QWindow;

namespace korvalin {

// Call on a created window that is not mapped yet; does nothing off X11.
void askForNoTaskbarEntry(QWindow* window);

} // namespace korvalin
