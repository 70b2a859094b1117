/*
 * Makes Qt try xcb, then wayland, unless the variable exists, even empty.
 */
#include "platformchoice.h"

#include <QByteArray>

namespace korvalin {

void preferX11WhereOffered()
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("xcb;wayland"));
}

} // namespace korvalin
