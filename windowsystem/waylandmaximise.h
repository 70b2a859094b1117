// Takes back, on Wayland, a maximise request that Qt has queued for a window
// but not yet sent, so that the compositor never hears it.
#pragma once

class QWindow;

namespace korvalin {

// Returns false where there is nothing to take back (not Wayland, no toplevel).
bool withdrawWaylandMaximise(QWindow* window);

} // namespace korvalin
