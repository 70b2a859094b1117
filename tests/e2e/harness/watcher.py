"""Top-level windows and focus changes as the X server reports them."""

import contextlib


class TopLevelWatcher:
    """Records what happens to top-level windows from the moment it is made.

    Its own X connection asks for the root window's substructure events (a new
    top-level window: CreateNotify; one mapped without a window manager's frame:
    MapNotify) and, for windows named in watch_focus(), their focus events.
    """

    def __init__(self, session):
        from Xlib import X, display
        self._X = X
        self._x = display.Display(session.display)
        self._x.screen().root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self._x.sync()  # from here on every such event is queued for this connection
        self.events = []  # (kind, window id, detail)

    def watch_focus(self, window):
        self._x.create_resource_object("window", window.id).change_attributes(event_mask=self._X.FocusChangeMask)
        self._x.sync()

    def poll(self):
        """Takes in what has come; returns every event recorded so far."""
        X = self._X
        names = {X.CreateNotify: "created", X.MapNotify: "mapped", X.FocusIn: "focus-in", X.FocusOut: "focus-out"}
        while self._x.pending_events():
            event = self._x.next_event()
            if event.type in (X.CreateNotify, X.MapNotify):
                self.events.append((names[event.type], event.window.id, (event.width, event.height)
                                    if event.type == X.CreateNotify else None))
            elif event.type in (X.FocusIn, X.FocusOut) and event.mode == X.NotifyNormal:
                self.events.append((names[event.type], event.window.id, event.detail))
        return list(self.events)

    def new_windows(self):
        """The windows created or mapped on the root window so far, as (kind, id, size).

        Qt ends its X connection by sending itself an event through a 1x1 window
        that it never maps; such windows show nothing and are left out.
        """
        events = [e for e in self.poll() if e[0] in ("created", "mapped")]
        mapped = {wid for kind, wid, _ in events if kind == "mapped"}
        return [e for e in events if not (e[0] == "created" and e[2] == (1, 1) and e[1] not in mapped)]

    def focus_ins(self, window):
        """How often the window itself has taken the X input focus so far."""
        X = self._X
        return sum(1 for kind, wid, detail in self.poll()
                   if kind == "focus-in" and wid == window.id
                   and detail in (X.NotifyAncestor, X.NotifyInferior, X.NotifyNonlinear))

    def close(self):
        with contextlib.suppress(Exception):
            self._x.close()
