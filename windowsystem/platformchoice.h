// Which of Qt's window-system platforms the program runs on. In a Wayland
// session with Xwayland it runs as an X11 client: Wayland lets no client
// centre its windows, keep its boxes off the task bar, or hear the close of a
// window that a modal box blocks.
#pragma once

namespace korvalin {

// Called before the application object exists. A platform the user names
// (QT_QPA_PLATFORM, -platform) still wins; with no X display but a Wayland
// one it runs on Wayland.
void preferX11WhereOffered();

} // namespace korvalin
