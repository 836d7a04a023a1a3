"""End-to-end tests of the store command (書庫格納) and the stored-works
check (格納済み照合), as a reader uses them: search an author, mark works,
choose the commands from the result grid's context menu with the keyboard,
read the dialogs, and find the works in the library folder.

The works' archives come from the local web server: the catalogue these
tests give the program is the fixture catalogue with the archive addresses of
芥川紗織's and 芥川多加志's works leading there. 芥川多加志's archive is
never served, so that work cannot be downloaded.
"""

import os
import shutil
import subprocess
import tempfile
import unittest

import pyatspi

import popup_menu
import x_window
from catalogue_fixture import RYUNOSUKE, SAORI, TAKASHI
from e2e_support import (
    CATALOGUE,
    WORK_FOLDER,
    WINDOW_CAPTION,
    RunningProgram,
    WindowTest,
    list_items,
    marked_rows,
    text_of,
    wait_for,
)
from served_library import ServedLibrary, catalogue_lines, with_archive_addresses, write_lines
from x_input import XInput, centre

RESULTS = "抽出結果"
RESULTS_MENU = "抽出結果のメニュー"

# Where each of 芥川紗織's works belongs in the library: author / title.txt,
# or author / title / subtitle.txt for a work with a subtitle.
SAORI_FILES = {
    "059016": "芥川紗織/現代作家は古典をどうみるか/アンケート.txt",
    "059393": "芥川紗織/「ぴ・い・ぷ・る」.txt",
    "059502": "芥川紗織/美容院にのぞむこと.txt",
    "059722": "芥川紗織/表紙絵について.txt",
    "059022": "芥川紗織/民芸品の部屋で/我々はメキシコ美術をこうみる.txt",
}

# The final dialogs close with the run's counts.
STORED_MESSAGE = "選択した作品を書庫に格納しました。\n格納 5 件、失敗 0 件"
STORE_FAILED_MESSAGE = "書庫格納時にエラーが発生しました。\n格納 0 件、失敗 1 件"

# The line each store run starts with in the message list.
RUN_HEADING = r"\A■ \d{{4}}/\d\d/\d\d \d{{1,2}}:\d\d:\d\d\u3000書庫格納 {count} 件\Z"


class LibraryTest(WindowTest):
    def setUp(self):
        self.served = ServedLibrary()
        self.addCleanup(self.served.close)
        self.texts = {
            number: self.served.serve_work(number, f"{int(number)}_ruby.txt") for number in SAORI_FILES
        }

        folder = tempfile.mkdtemp(prefix="yomikura-e2e-catalogue-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        self.catalogue = os.path.join(folder, CATALOGUE)
        addresses = {number: self.served.work_address(number) for number in SAORI + TAKASHI}
        write_lines(self.catalogue, with_archive_addresses(catalogue_lines(), addresses))

        self.keys = XInput()
        self.addCleanup(self.keys.close)
        self.menu_events = popup_menu.MenuEvents()
        self.addCleanup(self.menu_events.close)

    def choose_in_results_menu(self, results, item):
        """Opens the result grid's context menu with a right-click on its
        first row, and chooses item with Down and Return."""
        results.queryComponent().grabFocus()
        first_cell = results.queryTable().getAccessibleAt(0, 2)
        popup_menu.choose(self.keys, self.menu_events, lambda: self.keys.right_click(*centre(first_cell)),
                          RESULTS_MENU, item)

    def test_marked_works_are_stored_and_then_left_out_of_the_results(self):
        with RunningProgram(self.catalogue) as program:
            window = program.wait_for_window()
            results = self.control(window, pyatspi.ROLE_TABLE, RESULTS)
            messages = self.control(window, pyatspi.ROLE_LIST, "メッセージ")

            self.search_author(window, "芥川紗織", str(len(SAORI)))
            self.choose_in_results_menu(results, "全件選択")
            wait_for("every row to be marked", lambda: marked_rows(results) == list(range(len(SAORI))))

            self.choose_in_results_menu(results, "書庫格納")
            self.assertEqual(program.read_and_close_message(), STORED_MESSAGE)

            self.assertEqual(program.stored_works(), set(SAORI_FILES.values()))
            for number, path in SAORI_FILES.items():
                with self.subTest(work=number), open(os.path.join(program.library, path), "rb") as file:
                    self.assertEqual(file.read(), self.texts[number])
            self.assertEqual(program.files_below(WORK_FOLDER), set(), "the work folder keeps nothing")
            self.assertEqual(marked_rows(results), [], "the marks go once every work is stored")
            # Only the run's heading: its time and number of works.
            self.assertRegex("\n".join(list_items(messages)), RUN_HEADING.format(count=len(SAORI)))

            # Among all the 芥川 the check finds the five works just stored,
            # and only those.
            self.search_author(window, "芥川", str(len(SAORI + TAKASHI + RYUNOSUKE)))
            self.choose_in_results_menu(results, "格納済み照合")
            self.assertEqual(
                program.read_and_close_message(),
                f"{len(SAORI)}件の作品が既にダウンロード済みです。\nこれら作品を抽出結果から除外しました。",
            )
            count = self.control(window, pyatspi.ROLE_TEXT, "抽出数")
            wait_for("抽出数 to drop by the works removed",
                     lambda: text_of(count) == str(len(TAKASHI + RYUNOSUKE)))
            cells = results.queryTable()
            self.assertEqual([cells.getAccessibleAt(row, 0).name for row in range(cells.nRows)],
                             TAKASHI + RYUNOSUKE)

    def test_a_work_that_cannot_be_downloaded_is_listed_and_stays_marked(self):
        with RunningProgram(self.catalogue) as program:
            window = program.wait_for_window()
            results = self.control(window, pyatspi.ROLE_TABLE, RESULTS)
            messages = self.control(window, pyatspi.ROLE_LIST, "メッセージ")

            self.search_author(window, "芥川多加志", "1")
            self.keys.double_click(*centre(results.queryTable().getAccessibleAt(0, 2)))
            wait_for("the row to be marked", lambda: marked_rows(results) == [0])

            self.choose_in_results_menu(results, "書庫格納")
            self.assertEqual(program.read_and_close_message(), STORE_FAILED_MESSAGE)

            heading, *failures = list_items(messages)
            self.assertRegex(heading, RUN_HEADING.format(count=1))
            self.assertEqual(failures, ["ダウンロード失敗しました：芥川多加志-四人-"])
            self.assertEqual(marked_rows(results), [0], "a failed run keeps its marks")
            self.assertEqual(program.stored_works(), set())

    def test_closing_the_window_mid_run_cancels_the_run_and_ends_the_program(self):
        """Every work of the run hangs on a silent server: closing the window
        must stop the transfer under way, and the program must end at once
        rather than go on downloading behind a hidden window."""
        stalled = {number: f"{self.served.server}/stall/{number}.zip" for number in SAORI}
        write_lines(self.catalogue, with_archive_addresses(catalogue_lines(), stalled))
        with RunningProgram(self.catalogue) as program:
            window = program.wait_for_window()
            results = self.control(window, pyatspi.ROLE_TABLE, RESULTS)
            bar = self.control(window, pyatspi.ROLE_PROGRESS_BAR, "進行状況")

            self.search_author(window, "芥川紗織", str(len(SAORI)))
            self.choose_in_results_menu(results, "全件選択")
            wait_for("the rows to be marked", lambda: len(marked_rows(results)) == len(SAORI))
            self.choose_in_results_menu(results, "書庫格納")
            wait_for("the run to start", lambda: bar.queryValue().currentValue >= 1)

            x_window.close(WINDOW_CAPTION, program.process.pid)
            try:
                program.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.fail("the program still runs 10 s after its window was asked to close")
            self.assertEqual(program.process.returncode, 0)
            # Nothing half-written stands under a work's name.
            self.assertEqual(program.stored_works(), set())


if __name__ == "__main__":
    unittest.main(verbosity=2)
