#!/usr/bin/env python3
"""End-to-end tests of the installed program.

Each test copies the installed program into a fresh program folder, starts it
and drives it through the accessibility tree, as a screen reader or a test
robot would: it finds controls by their accessible role and name, types into
edit boxes, presses buttons and reads boxes and table cells.

run_e2e.sh prepares the display, the session bus and the accessibility bus,
and passes the installed program and the fixture folder in the environment.
"""

import os
import shutil
import subprocess
import tempfile
import time
import unittest

import pyatspi

PROGRAM = os.environ["YOMIKURA_E2E_PROGRAM"]
FIXTURES = os.environ["YOMIKURA_E2E_FIXTURES"]
CATALOGUE = "list_person_all_extended_utf8.csv"

# Generous: the test build runs under the address sanitizer.
TIMEOUT = 90

WINDOW_CAPTION = "ヨミクラ"
MISSING_CATALOGUE_CAPTION = "青空文庫"
MISSING_CATALOGUE_TEXT = "作家別作品一覧情報ファイルが存在しません。"

# The works of the fixture catalogue by author, in catalogue order ("No").
RYUNOSUKE = [
    "004872", "000016", "000178", "000015", "043014", "003804", "000021", "043361", "000017", "000014",
    "060574", "001138", "000019", "000073", "000020", "003827", "000122", "000129", "000018",
]
SAORI = ["059016", "059393", "059502", "059722", "059022"]
TAKASHI = ["060159"]
SANTOKA = ["048234", "048235", "048236", "050413"]  # the fifth work has an http:// address
AKUTAGAWA = SAORI + TAKASHI + RYUNOSUKE
AUTHOR_OF = {
    **{no: "芥川竜之介" for no in RYUNOSUKE},
    **{no: "芥川紗織" for no in SAORI},
    **{no: "芥川多加志" for no in TAKASHI},
    **{no: "種田山頭火" for no in SANTOKA},
}
LOADED_WORKS = 45  # 16 + 5 + 1 + 19 + 4; two records are skipped by the load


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


def is_showing(accessible):
    return accessible.getState().contains(pyatspi.STATE_SHOWING)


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


class RunningProgram:
    """The installed program, copied into a program folder of its own and
    started there; ended and removed again on leaving the block."""

    def __init__(self, with_catalogue):
        self.folder = tempfile.mkdtemp(prefix="yomikura-e2e-")
        self.program = os.path.join(self.folder, os.path.basename(PROGRAM))
        shutil.copy2(PROGRAM, self.program)
        if with_catalogue:
            shutil.copy2(os.path.join(FIXTURES, CATALOGUE), self.folder)
        self.process = None

    def __enter__(self):
        self.process = subprocess.Popen([self.program], cwd=self.folder)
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

    def wait_for_window(self):
        return wait_for(f"the window {WINDOW_CAPTION!r}", lambda: self.top_level(pyatspi.ROLE_FRAME, WINDOW_CAPTION))

    def assert_running(self):
        if self.process.poll() is not None:
            raise ProgramEnded(f"the program ended with exit status {self.process.returncode}")


class WindowTest(unittest.TestCase):
    def control(self, window, role, name):
        return wait_for(f"the control {name!r}", lambda: find(window, role, name))

    def search_author(self, window, text, expected_count):
        type_into(self.control(window, pyatspi.ROLE_TEXT, "作家名"), text)
        press(self.control(window, pyatspi.ROLE_PUSH_BUTTON, "作家名を検索"))
        count_box = self.control(window, pyatspi.ROLE_TEXT, "抽出数")
        wait_for(f"抽出数 to show {expected_count} after a search for {text!r}",
                 lambda: text_of(count_box) == expected_count)

    def test_window_shows_the_loaded_catalogue(self):
        with RunningProgram(with_catalogue=True) as program:
            window = program.wait_for_window()

            total = self.control(window, pyatspi.ROLE_TEXT, "総件数")
            self.assertEqual(wait_for("総件数 to be filled", lambda: text_of(total)), str(LOADED_WORKS))
            self.assertEqual(text_of(self.control(window, pyatspi.ROLE_TEXT, "抽出数")), "")

            catalogue = self.control(window, pyatspi.ROLE_TABLE, "作家別作品一覧表").queryTable()
            self.assertEqual(catalogue.nRows, LOADED_WORKS)
            self.assertEqual(catalogue.nColumns, 17)
            self.assertEqual(catalogue.getColumnDescription(0), "No")
            self.assertEqual(catalogue.getColumnDescription(10), "作者ローマ字")
            self.assertEqual(catalogue.getAccessibleAt(0, 0).name, "059898")
            self.assertEqual(catalogue.getAccessibleAt(0, 1).name, "アーヴィングワシントン")
            self.assertEqual(catalogue.getAccessibleAt(0, 10).name, "irvingwashington")
            self.assertEqual(catalogue.getAccessibleAt(LOADED_WORKS - 1, 0).name, SANTOKA[-1])

    def test_author_search_in_kanji_and_romaji(self):
        # Consecutive searches give different counts, so a count box that has
        # not changed yet is never taken for the answer.
        cases = [
            ("芥川竜之介", RYUNOSUKE),
            ("", []),
            ("Akutagawa", AKUTAGAWA),  # capitals are forgiven: the romaji column is lower case
            ("akutagawaryu", RYUNOSUKE),
            ("芥川", AKUTAGAWA),
            ("種田", SANTOKA),
            ("akutagawa", AKUTAGAWA),
        ]
        with RunningProgram(with_catalogue=True) as program:
            window = program.wait_for_window()
            title_box = self.control(window, pyatspi.ROLE_TEXT, "作品名")
            results = self.control(window, pyatspi.ROLE_TABLE, "抽出結果")
            self.assertEqual(results.queryTable().getColumnDescription(1), "作者名")

            for text, expected in cases:
                with self.subTest(search=text):
                    type_into(title_box, "秋")
                    self.search_author(window, text, str(len(expected)))
                    self.assertEqual(text_of(title_box), "")
                    self.assertEqual(results.queryTable().nRows, len(expected))
                    self.assertEqual(table_column(results, 0), expected)
                    self.assertEqual(table_column(results, 1), [AUTHOR_OF[no] for no in expected])

            # The last search listed 芥川紗織's works first; spot-check whole rows.
            cells = results.queryTable()
            first_row = [cells.getAccessibleAt(0, col).name for col in range(3)]
            self.assertEqual(first_row, ["059016", "芥川紗織", "現代作家は古典をどうみるか"])
            last = len(AKUTAGAWA) - 1
            self.assertEqual(cells.getAccessibleAt(last, 2).name, "闇中問答")
            self.assertTrue(cells.getAccessibleAt(last, 7).name.startswith("https://www.aozora.gr.jp/cards/000879/"))

    def test_missing_catalogue_is_reported_before_the_window(self):
        with RunningProgram(with_catalogue=False) as program:
            message = wait_for(
                f"the message box {MISSING_CATALOGUE_CAPTION!r}",
                lambda: program.top_level(pyatspi.ROLE_ALERT, MISSING_CATALOGUE_CAPTION)
                or program.top_level(pyatspi.ROLE_DIALOG, MISSING_CATALOGUE_CAPTION),
            )
            self.assertIn(MISSING_CATALOGUE_TEXT, message.description)
            self.assertIsNone(program.top_level(pyatspi.ROLE_FRAME, WINDOW_CAPTION),
                              "the window must not show before the message is closed")

            press(self.control(message, pyatspi.ROLE_PUSH_BUTTON, "OK"))

            window = program.wait_for_window()
            self.assertEqual(text_of(self.control(window, pyatspi.ROLE_TEXT, "総件数")), "")
            catalogue = self.control(window, pyatspi.ROLE_TABLE, "作家別作品一覧表").queryTable()
            self.assertEqual(catalogue.nRows, 9)  # the nine empty rows under the header
            self.assertEqual(catalogue.getAccessibleAt(0, 1).name, "")
            work_folder = os.path.join(program.folder, "青空文庫", "temp")
            self.assertTrue(os.path.isdir(work_folder))


if __name__ == "__main__":
    unittest.main(verbosity=2)
