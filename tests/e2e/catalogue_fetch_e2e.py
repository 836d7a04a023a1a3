"""End-to-end tests of 再取得, the fetch of a fresh catalogue from the
library's web server: here the local test server, named to the program by
YOMIKURA_SERVER and trusted through SSL_CERT_FILE.
"""

import os
import shutil
import tempfile
import unittest

import pyatspi

from catalogue_fixture import FIXTURE_CATALOGUE, LOADED_WORKS, SANTOKA
from e2e_support import (
    CATALOGUE,
    LIBRARY,
    RunningProgram,
    WindowTest,
    is_focused,
    press,
    server_address,
    text_of,
    wait_for,
)
from served_library import ServedLibrary, catalogue_lines, only_authors, write_lines
from x_input import XInput, centre

MISSING_CATALOGUE_CAPTION = "青空文庫"
MISSING_CATALOGUE_MESSAGE = "作家別作品一覧情報ファイルが存在しません。\n再取得してください・・・"
FETCHED_MESSAGE = "作家別作品一覧のダウンロードが完了しました。"
FETCH_FAILED_MESSAGE = "作家別作品一覧取得に失敗しました。\n再度実行してください。"


def read_bytes(path):
    with open(path, "rb") as file:
        return file.read()


class CatalogueFetchTest(WindowTest):
    def setUp(self):
        self.served = ServedLibrary()
        self.addCleanup(self.served.close)

    def catalogue_rows(self, window):
        return self.control(window, pyatspi.ROLE_TABLE, "作家別作品一覧表").queryTable()

    def test_a_first_start_fetches_the_catalogue_with_the_keyboard(self):
        self.served.serve_catalogue(FIXTURE_CATALOGUE)
        with RunningProgram() as program, XInput() as keys:
            self.assertEqual(program.read_and_close_message(MISSING_CATALOGUE_CAPTION), MISSING_CATALOGUE_MESSAGE)
            window = program.wait_for_window()

            # No window manager runs to activate the window when it shows; a
            # click on the logo does so, and moves no focus.
            keys.click(*centre(self.control(window, pyatspi.ROLE_IMAGE, "ヨミクラのロゴ")))
            refetch = self.control(window, pyatspi.ROLE_PUSH_BUTTON, "再取得")
            wait_for("再取得 to have the focus", lambda: is_focused(refetch))
            keys.key("Return")

            self.assertEqual(program.read_and_close_message(), FETCHED_MESSAGE)
            total = self.control(window, pyatspi.ROLE_TEXT, "総件数")
            wait_for("総件数 to show the new count", lambda: text_of(total) == str(LOADED_WORKS))
            catalogue = self.catalogue_rows(window)
            self.assertEqual(catalogue.nRows, LOADED_WORKS)
            self.assertEqual([catalogue.getAccessibleAt(0, col).name for col in range(3)],
                             ["059898", "アーヴィングワシントン", "ウェストミンスター寺院"])
            self.assertEqual(catalogue.getAccessibleAt(LOADED_WORKS - 1, 0).name, SANTOKA[-1])
            self.assertEqual(text_of(self.control(window, pyatspi.ROLE_TEXT, "作家別作品一覧")), CATALOGUE)
            self.assertNotEqual(text_of(self.control(window, pyatspi.ROLE_TEXT, "更新日時")), "")

            self.assertEqual(read_bytes(program.catalogue_file), read_bytes(FIXTURE_CATALOGUE))
            self.assertEqual(sorted(os.listdir(program.folder)),
                             sorted([os.path.basename(program.program), CATALOGUE, LIBRARY]),
                             "neither the archive nor anything unpacked from it stays beside the program")

    def test_a_failed_fetch_keeps_the_old_catalogue(self):
        # Where a catalogue is served, it is a short one: a fetch that wrongly
        # went through would show its count.
        folder = tempfile.mkdtemp(prefix="yomikura-e2e-catalogue-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        short_catalogue = os.path.join(folder, CATALOGUE)
        write_lines(short_catalogue, only_authors(catalogue_lines(), {"種田山頭火"}))

        cases = [
            ("nothing served", "HTTPS_PORT", False),
            ("a certificate that no trusted CA signed", "UNTRUSTED_PORT", True),
            ("a certificate for another host name", "WRONG_NAME_PORT", True),
        ]
        for server, port, served in cases:
            with self.subTest(server=server):
                self.served.close()
                if served:
                    self.served.serve_catalogue(short_catalogue)
                self.assertEqual(self.served.catalogue_archive_served(), served)
                self.assert_fetch_fails_and_keeps_the_catalogue(server_address(port))

    def assert_fetch_fails_and_keeps_the_catalogue(self, server):
        with RunningProgram(FIXTURE_CATALOGUE, server=server) as program:
            window = program.wait_for_window()
            total = self.control(window, pyatspi.ROLE_TEXT, "総件数")
            wait_for("総件数 to show the catalogue's count", lambda: text_of(total) == str(LOADED_WORKS))
            before = os.stat(program.catalogue_file).st_mtime_ns
            entries = sorted(os.listdir(program.folder))

            press(self.control(window, pyatspi.ROLE_PUSH_BUTTON, "再取得"))
            self.assertEqual(program.read_and_close_message(), FETCH_FAILED_MESSAGE)

            self.assertEqual(text_of(total), str(LOADED_WORKS))
            self.assertEqual(self.catalogue_rows(window).nRows, LOADED_WORKS)
            self.assertEqual(read_bytes(program.catalogue_file), read_bytes(FIXTURE_CATALOGUE))
            self.assertEqual(os.stat(program.catalogue_file).st_mtime_ns, before)
            self.assertEqual(sorted(os.listdir(program.folder)), entries,
                             "no archive or staging folder stays beside the program")


if __name__ == "__main__":
    unittest.main(verbosity=2)
