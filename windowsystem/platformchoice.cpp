#include "windowsystem/platformchoice.h"

#include <QByteArray>

namespace korvalin {

void preferX11WhereOffered()
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return;
    // An X display wins, Xwayland's included; Wayland only where there is no X at all.
    // A display that is named but broken is reported by the display check in one line.
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    qputenv("QT_QPA_PLATFORM", x11 ? QByteArray("xcb") : QByteArray("wayland"));
}

} // namespace korvalin
