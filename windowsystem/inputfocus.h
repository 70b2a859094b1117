// Where the keyboard focus is right now, as the window system sees it rather than
// as Qt last heard.
#pragma once

class QWidget;

namespace korvalin {

// On X11 the server is asked: Qt learns of a focus lost to another client only
// after a delay, so its own view can still say active just after the user left.
bool holdsInputFocus(const QWidget* window);

// The program's shown top-level window that holds the X input focus; none where
// the focus is elsewhere, or on another window system.
QWidget* inputFocusHolder();

} // namespace korvalin
