"""Keyboard and pointer input for the end-to-end tests, sent to the X server
through its XTEST extension, so the program receives it as it would a
reader's: through the window system, to whichever window has the pointer or
the keyboard grab.

Used for what the accessibility tree does not offer: a right-click that opens
a context menu, a double-click on a cell, keys in an open popup menu.
"""

import time

import pyatspi
from Xlib import X, XK, display
from Xlib.ext import xtest

# Between the press and the release of a double-click: well inside any
# double-click interval, long enough for the toolkit to see two clicks.
DOUBLE_CLICK_GAP = 0.05


class XInput:
    """A connection to the display in $DISPLAY that fakes input on it.
    Closed on leaving the block."""

    def __init__(self):
        self.display = display.Display()
        if not self.display.has_extension("XTEST"):
            self.display.close()
            raise AssertionError("the X server offers no XTEST extension")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def close(self):
        self.display.close()

    def move_to(self, x, y):
        xtest.fake_input(self.display, X.MotionNotify, x=int(x), y=int(y))
        self.display.sync()

    def click(self, x, y, button=1):
        self.move_to(x, y)
        xtest.fake_input(self.display, X.ButtonPress, button)
        xtest.fake_input(self.display, X.ButtonRelease, button)
        self.display.sync()

    def right_click(self, x, y):
        self.click(x, y, button=3)

    def double_click(self, x, y):
        self.click(x, y)
        time.sleep(DOUBLE_CLICK_GAP)
        self.click(x, y)

    def key(self, name, *modifiers):
        """Presses and releases the key with this keysym name ("Down",
        "Return", "F10"), holding the modifier keys ("Shift_L") meanwhile."""
        codes = [self._keycode(modifier) for modifier in modifiers]
        key = self._keycode(name)
        for code in codes:
            xtest.fake_input(self.display, X.KeyPress, code)
        xtest.fake_input(self.display, X.KeyPress, key)
        xtest.fake_input(self.display, X.KeyRelease, key)
        for code in reversed(codes):
            xtest.fake_input(self.display, X.KeyRelease, code)
        self.display.sync()

    def _keycode(self, name):
        keysym = XK.string_to_keysym(name)
        code = self.display.keysym_to_keycode(keysym) if keysym else 0
        if not code:
            raise AssertionError(f"the display's keyboard has no key {name!r}")
        return code


def centre(accessible):
    """The screen position of the middle of an accessible component."""
    extents = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return extents.x + extents.width // 2, extents.y + extents.height // 2
