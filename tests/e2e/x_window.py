"""Asks a top-level window of a process to close, as a window manager's
close button does: the WM_DELETE_WINDOW message of the ICCCM. The tests run
without a window manager, so the message is sent straight to the window."""

from Xlib import X, display
from Xlib.protocol import event


def _name(connection, window):
    name = window.get_full_property(connection.intern_atom("_NET_WM_NAME"), connection.intern_atom("UTF8_STRING"))
    return name.value.decode("utf-8", "replace") if name else None


def _pid(connection, window):
    pid = window.get_full_property(connection.intern_atom("_NET_WM_PID"), X.AnyPropertyType)
    return pid.value[0] if pid else None


def close(title, pid):
    """Sends WM_DELETE_WINDOW to the shown top-level window of process pid
    called title. Fails when there is no such window."""
    connection = display.Display()
    try:
        protocols = connection.intern_atom("WM_PROTOCOLS")
        delete = connection.intern_atom("WM_DELETE_WINDOW")
        for window in connection.screen().root.query_tree().children:
            if window.get_attributes().map_state != X.IsViewable:
                continue
            if _name(connection, window) != title or _pid(connection, window) != pid:
                continue
            message = event.ClientMessage(window=window, client_type=protocols,
                                          data=(32, [delete, X.CurrentTime, 0, 0, 0]))
            window.send_event(message, event_mask=X.NoEventMask)
            # A round trip, not a mere flush: an X server that sees this
            # connection hang up before it has read the request drops the
            # request with the connection, which a busy server often does.
            connection.sync()
            return
        raise AssertionError(f"no shown window {title!r} of process {pid}")
    finally:
        connection.close()
