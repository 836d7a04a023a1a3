"""What every end-to-end test needs: the installed program started in a
program folder of its own, waiting on the accessibility tree, finding and
driving controls, and reading message boxes.

run_e2e.sh prepares the display, the session bus, the accessibility bus and
the local web server, and passes the installed program, the fixture folder
and the server's settings in the environment.
"""

import os
import shutil
import subprocess
import tempfile
import time
import unittest

import pyatspi
from gi.repository import GLib

PROGRAM = os.environ["YOMIKURA_E2E_PROGRAM"]
FIXTURES = os.environ["YOMIKURA_E2E_FIXTURES"]
SERVER_ENV = os.environ["YOMIKURA_E2E_SERVER_ENV"]
CATALOGUE = "list_person_all_extended_utf8.csv"
LIBRARY = "青空文庫"
WORK_FOLDER = os.path.join(LIBRARY, "temp")

# Generous: the test build may run under the address sanitizer.
TIMEOUT = 90

WINDOW_CAPTION = "ヨミクラ"


class ProgramEnded(AssertionError):
    """The program under test is gone; waiting longer cannot help."""


def wait_for(what, probe, timeout=TIMEOUT):
    """Polls probe until it gives a true value, and returns that value.

    Accessibility calls can fail while the program builds or tears down a
    window; such a failure counts as "not yet".
    """
    deadline = time.monotonic() + timeout
    last_error = None
    while time.monotonic() < deadline:
        try:
            value = probe()
            if value:
                return value
        except ProgramEnded:
            raise
        except Exception as error:  # noqa: BLE001 - any bus error means "not yet"
            last_error = error
        time.sleep(0.1)
    detail = f" (last error: {last_error})" if last_error else ""
    raise AssertionError(f"timed out after {timeout} s waiting for {what}{detail}")


def server_settings():
    """The local web server's settings from its server.env: ports, CA file,
    document root."""
    settings = {}
    with open(SERVER_ENV, encoding="utf-8") as env:
        for line in env:
            name, separator, value = line.strip().partition("=")
            if separator:
                settings[name] = value
    return settings


def server_address(port_name="HTTPS_PORT"):
    return f"https://127.0.0.1:{server_settings()[port_name]}"


def is_showing(accessible):
    return accessible.getState().contains(pyatspi.STATE_SHOWING)


def is_focused(accessible):
    return accessible.getState().contains(pyatspi.STATE_FOCUSED)


def find(root, role, name):
    """The first accessible below root with this role and name, or None.

    Tables are not entered: their cells are reached through the table
    interface, not by walking thousands of children.
    """
    pending = [root]
    while pending:
        accessible = pending.pop(0)
        if accessible is None:
            continue
        if accessible.getRole() == role and accessible.name == name:
            return accessible
        if accessible.getRole() != pyatspi.ROLE_TABLE:
            pending.extend(accessible)
    return None


class BusListener:
    """Hears events of the given kinds on the accessibility bus, as a screen
    reader does, from creation until close(); a subclass takes each event in
    _on_event()."""

    def __init__(self, *kinds):
        self._kinds = kinds
        pyatspi.Registry.registerEventListener(self._on_event, *kinds)

    def close(self):
        pyatspi.Registry.deregisterEventListener(self._on_event, *self._kinds)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def _on_event(self, event):
        raise NotImplementedError

    @staticmethod
    def _hear_until(done, timeout):
        """Takes in the events that arrive until done() holds or timeout
        seconds pass; gives done()."""
        context = GLib.MainContext.default()
        deadline = time.monotonic() + timeout
        while not done() and time.monotonic() < deadline:
            if not context.iteration(False):
                time.sleep(0.02)
        return done()


class TextChanges(BusListener):
    """Hears the changes of text the program tells screen readers of, as
    (name of the control, "insert" or "delete", the text)."""

    def __init__(self):
        self._heard = []
        super().__init__("object:text-changed")

    def _on_event(self, event):
        try:
            name = event.source.name
        except Exception:  # noqa: BLE001 - the source may be gone already
            return
        self._heard.append((name, event.type.rpartition(":")[2], event.any_data))

    def until(self, change, timeout=TIMEOUT):
        """Every change heard before change, which is waited for; all of
        them, and change, are forgotten. The program tells its changes in
        the order it makes them."""
        if not self._hear_until(lambda: change in self._heard, timeout):
            raise AssertionError(f"timed out after {timeout} s waiting to hear {change}; heard {self._heard}")
        at = self._heard.index(change)
        before = self._heard[:at]
        del self._heard[: at + 1]
        return before


def text_of(accessible):
    return accessible.queryText().getText(0, -1)


def press(button):
    action = button.queryAction()
    names = [action.getName(i).lower() for i in range(action.nActions)]
    for wanted in ("press", "click", "activate"):
        if wanted in names:
            action.doAction(names.index(wanted))
            return
    raise AssertionError(f"{button.name!r} offers no press action, only {names}")


def type_into(box, text):
    if not box.queryEditableText().setTextContents(text):
        raise AssertionError(f"could not type into {box.name!r}")


def table_column(table, col):
    cells = table.queryTable()
    return [cells.getAccessibleAt(row, col).name for row in range(cells.nRows)]


def list_items(list_box):
    return [item.name for item in list_box]


def marked_rows(table):
    """The rows the window shows as marked: it makes its marks the table's
    accessible selection."""
    cells = table.queryTable()
    return [row for row in range(cells.nRows) if cells.isRowSelected(row)]


class RunningProgram:
    """The installed program, copied into a program folder of its own and
    started there; ended and removed again on leaving the block.

    The program trusts the local server's test CA (SSL_CERT_FILE, as OpenSSL
    tools read it) and fetches its catalogue from server (YOMIKURA_SERVER),
    so no test ever reaches the library's real web server.
    """

    def __init__(self, catalogue=None, server=None):
        """catalogue: a catalogue file to place beside the program, or None
        for a first start without one. server: the address the program
        fetches its catalogue from; the local server's HTTPS port when
        None."""
        self.folder = tempfile.mkdtemp(prefix="yomikura-e2e-")
        self.program = os.path.join(self.folder, os.path.basename(PROGRAM))
        shutil.copy2(PROGRAM, self.program)
        if catalogue is not None:
            shutil.copyfile(catalogue, self.catalogue_file)
        self.environment = dict(
            os.environ,
            SSL_CERT_FILE=server_settings()["CA_FILE"],
            YOMIKURA_SERVER=server or server_address(),
        )
        self.process = None

    @property
    def catalogue_file(self):
        return os.path.join(self.folder, CATALOGUE)

    @property
    def library(self):
        return os.path.join(self.folder, LIBRARY)

    def __enter__(self):
        self.process = subprocess.Popen([self.program], cwd=self.folder, env=self.environment)
        return self

    def __exit__(self, *exc):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)
        return False

    def application(self):
        """The program's node in the accessibility tree, found by process id,
        so a program left over from another test is never mistaken for it."""

        def probe():
            self.assert_running()
            for application in pyatspi.Registry.getDesktop(0):
                if application is not None and application.get_process_id() == self.process.pid:
                    return application
            return None

        return wait_for("the program to join the accessibility bus", probe)

    def top_level(self, role, name):
        """A shown top-level window of the program, or None."""
        for window in self.application():
            if window is not None and window.getRole() == role and window.name == name and is_showing(window):
                return window
        return None

    def message(self, caption):
        """A shown message box with this caption, or None."""
        return self.top_level(pyatspi.ROLE_ALERT, caption) or self.top_level(pyatspi.ROLE_DIALOG, caption)

    def wait_for_message(self, caption=WINDOW_CAPTION, timeout=TIMEOUT):
        return wait_for(f"the message box {caption!r}", lambda: self.message(caption), timeout)

    def close_message(self, box):
        """Presses the box's OK and waits until it has gone."""
        press(wait_for("the OK button", lambda: find(box, pyatspi.ROLE_PUSH_BUTTON, "OK")))

        def gone():
            try:
                return not is_showing(box)
            except Exception:  # noqa: BLE001 - a box already destroyed has gone
                return True

        wait_for("the message box to close", gone)

    def read_and_close_message(self, caption=WINDOW_CAPTION, timeout=TIMEOUT):
        """Waits for the message box, closes it and returns its text, with
        line breaks as "\\n"."""
        box = self.wait_for_message(caption, timeout)
        text = box.description
        self.close_message(box)
        return text

    def wait_for_window(self):
        return wait_for(f"the window {WINDOW_CAPTION!r}", lambda: self.top_level(pyatspi.ROLE_FRAME, WINDOW_CAPTION))

    def assert_running(self):
        if self.process.poll() is not None:
            raise ProgramEnded(f"the program ended with exit status {self.process.returncode}")

    def stored_works(self):
        """The files of the library folder that are not the program's own:
        neither in the work folder, nor the ".hidden" list that hides the work
        folder from Linux file managers, the ".lock" file a store run holds,
        nor the library's record (".yomikura.sqlite3" and its journal)."""
        own = (os.path.relpath(WORK_FOLDER, LIBRARY) + os.sep, ".hidden", ".lock", ".yomikura.sqlite3")
        return {path for path in self.files_below(LIBRARY) if not path.startswith(own)}

    def files_below(self, folder):
        """Every file below folder of the program folder, as paths relative to
        that folder."""
        root = os.path.join(self.folder, folder)
        found = set()
        for parent, _, names in os.walk(root):
            for name in names:
                found.add(os.path.relpath(os.path.join(parent, name), root))
        return found


class WindowTest(unittest.TestCase):
    def control(self, window, role, name):
        return wait_for(f"the control {name!r}", lambda: find(window, role, name))

    def search_author(self, window, text, expected_count):
        type_into(self.control(window, pyatspi.ROLE_TEXT, "作家名"), text)
        press(self.control(window, pyatspi.ROLE_PUSH_BUTTON, "作家名を検索"))
        count_box = self.control(window, pyatspi.ROLE_TEXT, "抽出数")
        wait_for(f"抽出数 to show {expected_count} after a search for {text!r}",
                 lambda: text_of(count_box) == expected_count)
