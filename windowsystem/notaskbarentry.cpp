#include "windowsystem/notaskbarentry.h"

#include "windowsystem/x11atom.h"

#include <QGuiApplication>
#include <QWindow>
#include <xcb/xcb.h>

namespace korvalin {

void askForNoTaskbarEntry(QWindow* window)
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!window || !x11 || !x11->connection())
        return;
    xcb_connection_t* connection = x11->connection();
    const std::uint32_t netWmState = internX11Atom(connection, "_NET_WM_STATE");
    const std::uint32_t states[] = {internX11Atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                    internX11Atom(connection, "_NET_WM_STATE_SKIP_PAGER")};
    // A 0 here is a failed lookup; the property is then left untouched.
    if (!netWmState || !states[0] || !states[1])
        return;
    // Appending keeps states already set; 32 is the bits per item, 2 the number of atoms.
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, window->winId(), netWmState, XCB_ATOM_ATOM, 32, 2, states);
}

} // namespace korvalin
