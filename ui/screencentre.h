// Centres a top-level window on its screen by its outer (framed) size, once.
#pragma once

class QWidget;

namespace korvalin {

// Qt only learns the window manager's frame after the window is mapped, so the
// window is placed by its client size at first and placed once more as soon as
// the frame is known; after that it stays wherever the user moves it.
void centreOnScreenOnce(QWidget* window);

} // namespace korvalin
