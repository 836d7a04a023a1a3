#!/usr/bin/env python3
"""End-to-end tests of the installed program.

Each test copies the installed program into a fresh program folder, starts it
and drives it through the accessibility tree, as a screen reader or a test
robot would: it finds controls by their accessible role and name, types into
edit boxes, presses buttons and reads boxes and table cells.

run_e2e.sh prepares the display, the session bus, the accessibility bus and
the local web server, and runs these tests together with the other *_e2e.py
modules of this folder.
"""

import os
import unittest

import pyatspi

from catalogue_fixture import AKUTAGAWA, AUTHOR_OF, FIXTURE_CATALOGUE, LOADED_WORKS, RYUNOSUKE, SANTOKA
from e2e_support import (
    WINDOW_CAPTION,
    RunningProgram,
    TextChanges,
    WindowTest,
    press,
    table_column,
    text_of,
    type_into,
    wait_for,
)
from x_input import XInput, centre

MISSING_CATALOGUE_CAPTION = "青空文庫"
MISSING_CATALOGUE_TEXT = "作家別作品一覧情報ファイルが存在しません。"


class MainWindowTest(WindowTest):
    def test_window_shows_the_loaded_catalogue(self):
        with RunningProgram(FIXTURE_CATALOGUE) as program:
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
        with RunningProgram(FIXTURE_CATALOGUE) as program:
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

    def test_each_count_is_told_to_screen_readers_once(self):
        with TextChanges() as changes, RunningProgram(FIXTURE_CATALOGUE) as program, XInput() as keys:
            window = program.wait_for_window()
            title_box = self.control(window, pyatspi.ROLE_TEXT, "作品名")
            selected = self.control(window, pyatspi.ROLE_TEXT, "選択数")
            typed = 0

            def counts_told_before(change):
                return [told for told in changes.until(change) if told[0] in ("抽出数", "選択数")]

            def counts_told():
                """The changes of the two counts told since the last look:
                everything told before a text typed now into 作品名."""
                nonlocal typed
                typed += 1
                type_into(title_box, f"目印{typed}")
                return counts_told_before(("作品名", "insert", f"目印{typed}"))

            wait_for("総件数 to be filled", lambda: text_of(self.control(window, pyatspi.ROLE_TEXT, "総件数")))
            counts_told()
            found = str(len(RYUNOSUKE))
            self.search_author(window, "芥川竜之介", found)
            self.assertEqual(counts_told(), [("抽出数", "insert", found)])
            # A list of as many works as the one before is told all the same;
            # its count shows no change to wait for, its telling does.
            self.search_author(window, "芥川竜之介", found)
            self.assertEqual(counts_told_before(("抽出数", "insert", found)), [("抽出数", "delete", found)])
            self.assertEqual(counts_told(), [])

            results = self.control(window, pyatspi.ROLE_TABLE, "抽出結果")
            results.queryComponent().grabFocus()
            keys.click(*centre(results.queryTable().getAccessibleAt(0, 2)))
            keys.key("a", "Control_L")
            wait_for("every work to be marked", lambda: text_of(selected) == found)
            self.assertEqual(counts_told(), [("選択数", "delete", "0"), ("選択数", "insert", found)])
            keys.key("a", "Control_L", "Shift_L")
            wait_for("the marks to go", lambda: text_of(selected) == "0")
            self.assertEqual(counts_told(), [("選択数", "delete", found), ("選択数", "insert", "0")])

    def test_missing_catalogue_is_reported_over_the_shown_window(self):
        with RunningProgram() as program:
            message = wait_for(
                f"the message box {MISSING_CATALOGUE_CAPTION!r}",
                lambda: program.top_level(pyatspi.ROLE_ALERT, MISSING_CATALOGUE_CAPTION)
                or program.top_level(pyatspi.ROLE_DIALOG, MISSING_CATALOGUE_CAPTION),
            )
            self.assertIn(MISSING_CATALOGUE_TEXT, message.description)
            # The window is shown first, so the 再取得 button the message names
            # is in sight under it.
            self.assertIsNotNone(program.top_level(pyatspi.ROLE_FRAME, WINDOW_CAPTION),
                                 "the message must come over the shown window")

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
