"""Choosing an item of a context menu with the keyboard, as a screen reader
user does.

Qt keeps an open popup menu out of the application's accessibility tree: its
items cannot be found by walking the tree. A reader learns that the menu
opened from the menu's "showing" event, and which item the menu's cursor is
on from the focus event of that item after each Down key. So does this.
"""

import pyatspi

from e2e_support import TIMEOUT, BusListener

# More than enough Down keys to go round any menu of the program twice.
MAX_DOWN_KEYS = 24
# How long a menu that has the keyboard takes at most to answer a key: it
# waits for nothing else meanwhile.
FIRST_ITEM_WAIT = 5
# Without a further focus event for this long, the menu's cursor has
# settled.
QUIET = 0.5


class MenuEvents(BusListener):
    """Hears popup menus opening and menu items taking the focus."""

    SHOWING = "object:state-changed:showing"
    FOCUSED = "object:state-changed:focused"

    def __init__(self):
        self._menus_shown = []
        self._items_focused = []
        super().__init__(self.SHOWING, self.FOCUSED)

    def _on_event(self, event):
        if event.detail1 != 1:
            return
        try:
            role = event.source.getRole()
            name = event.source.name
        except Exception:  # noqa: BLE001 - the source may be gone already
            return
        if event.type == self.SHOWING and role == pyatspi.ROLE_POPUP_MENU:
            self._menus_shown.append(name)
        elif event.type == self.FOCUSED and role == pyatspi.ROLE_MENU_ITEM:
            self._items_focused.append(name)

    def forget(self):
        self._menus_shown.clear()
        self._items_focused.clear()

    def next_menu_shown(self, timeout=TIMEOUT):
        return self._next(self._menus_shown, timeout)

    def next_item_focused(self, timeout=TIMEOUT):
        return self._next(self._items_focused, timeout)

    def last_item_focused(self, after):
        """The item focused last: after, or one that took the focus after it
        and within QUIET seconds of the one before."""
        last = after
        while (later := self._next(self._items_focused, QUIET)) is not None:
            last = later
        return last

    def _next(self, heard, timeout):
        """The oldest name not yet taken from heard, waiting up to timeout
        seconds for one to arrive; None if none does."""
        return heard.pop(0) if self._hear_until(lambda: heard, timeout) else None


def choose(keys, events, open_menu, menu, item):
    """Opens the popup menu called menu by calling open_menu(), moves its
    cursor down to item and presses Return.

    keys sends the Down and Return keys (x_input.XInput); events is a
    MenuEvents that listens already, so that no event is missed.
    """
    events.forget()
    open_menu()
    shown = events.next_menu_shown()
    if shown != menu:
        raise AssertionError(f"expected the menu {menu!r} to open, heard {shown!r}")

    # The menu shows before the window system has mapped it, and only then
    # does it take the keyboard: a Down sent before goes to the window
    # below and moves no menu item. So the first Down is repeated until an
    # item answers.
    current = None
    passed = []
    for _ in range(MAX_DOWN_KEYS):
        keys.key("Down")
        focused = events.next_item_focused(FIRST_ITEM_WAIT if current is None else TIMEOUT)
        if focused is None:
            if current is None:
                continue
            raise AssertionError(f"no menu item took the focus after Down; passed {passed}")
        # A Down repeated too early may still be answered late: the menu's
        # cursor is where the last answer says.
        current = events.last_item_focused(after=focused)
        if current == item:
            keys.key("Return")
            return
        passed.append(current)
    raise AssertionError(f"the menu {menu!r} has no item {item!r}; its cursor passed {passed}")
