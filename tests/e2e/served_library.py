"""The library's web server as the end-to-end tests see it: work archives and
the catalogue archive served by the local test server, and catalogue files
whose archive addresses lead there.

The catalogues are written at run time from the fixture catalogue, changing
nothing but the archive address of the works named, so they keep the
library's byte-order mark, CR LF line ends and quoting exactly.
"""

import csv
import os
import shutil
import zipfile

from catalogue_fixture import FIXTURE_CATALOGUE
from e2e_support import CATALOGUE, server_address, server_settings

# Fields of a catalogue record, counted from 0: the author's family and
# given name, and the address of the work's text-file archive.
FAMILY_NAME_FIELD = 15
GIVEN_NAME_FIELD = 16
ARCHIVE_FIELD = 45
# Where the catalogue archive lies on the library's web server.
CATALOGUE_ARCHIVE = "index_pages/list_person_all_extended_utf8.zip"
# Below the server's document root: the work archives of these tests.
WORKS_FOLDER = "e2e"
# A real work text as the library distributes it: Shift_JIS with CR LF.
WORK_TEXT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures", "works", "mikan_sjis.txt")

LINE_END = b"\r\n"


def record_fields(line):
    """The fields of one catalogue line, by CSV quoting."""
    return next(csv.reader([line.decode("utf-8-sig")]))


def without_archive_field(fields):
    return fields[:ARCHIVE_FIELD] + fields[ARCHIVE_FIELD + 1:]


def catalogue_lines(path=FIXTURE_CATALOGUE):
    with open(path, "rb") as file:
        return file.read().split(LINE_END)


def write_lines(path, lines):
    with open(path, "wb") as file:
        file.write(LINE_END.join(lines))


def with_archive_addresses(lines, addresses):
    """The lines with field 45 of the records named in addresses (work number
    to new address) replaced, every other byte kept. Fails for a work that is
    not in the lines."""
    changed = []
    left = dict(addresses)
    for index, line in enumerate(lines):
        if index == 0 or not line:
            changed.append(line)
            continue
        fields = record_fields(line)
        number = fields[0]
        if number not in left:
            changed.append(line)
            continue
        old = f'"{fields[ARCHIVE_FIELD]}"'.encode()
        if line.count(old) != 1:
            raise AssertionError(f"the archive address of work {number} is not one quoted field")
        new_line = line.replace(old, f'"{left.pop(number)}"'.encode())
        new_fields = record_fields(new_line)
        if without_archive_field(new_fields) != without_archive_field(fields):
            raise AssertionError(f"changing the archive address of work {number} changed another field")
        changed.append(new_line)
    if left:
        raise AssertionError(f"works not in the catalogue: {sorted(left)}")
    return changed


def only_authors(lines, authors):
    """The header line and the records of these authors (family name + given
    name, as the window shows them)."""
    kept = [lines[0]]
    for line in lines[1:]:
        if line:
            fields = record_fields(line)
            if fields[FAMILY_NAME_FIELD] + fields[GIVEN_NAME_FIELD] in authors:
                kept.append(line)
    return kept + [b""]  # the file ends with a line break


def work_text(number):
    """The text of a work's archive. Every work gets its own bytes, so a work
    filed under another's name shows."""
    with open(WORK_TEXT, "rb") as file:
        return file.read() + f"[{number}]".encode("ascii") + LINE_END


class ServedLibrary:
    """Files in the local server's document root, removed again on close()."""

    def __init__(self):
        self.root = server_settings()["ROOT"]
        self.server = server_address()
        self._placed = []

    def close(self):
        for path in reversed(self._placed):
            if os.path.isdir(path):
                shutil.rmtree(path, ignore_errors=True)
            elif os.path.exists(path):
                os.remove(path)
        self._placed.clear()

    def _place(self, relative):
        path = os.path.join(self.root, relative)
        folder = os.path.dirname(path)
        if not os.path.isdir(folder):
            os.makedirs(folder)
            self._placed.append(folder)
        self._placed.append(path)
        return path

    def work_address(self, number):
        return f"{self.server}/{WORKS_FOLDER}/{number}.zip"

    def serve_work(self, number, member):
        """Serves the archive of work number at work_address(number), holding
        one text file called member; returns the text."""
        text = work_text(number)
        with zipfile.ZipFile(self._place(f"{WORKS_FOLDER}/{number}.zip"), "w", zipfile.ZIP_DEFLATED) as archive:
            archive.writestr(member, text)
        return text

    def serve_catalogue(self, catalogue):
        """Serves the catalogue file catalogue as the catalogue archive."""
        with zipfile.ZipFile(self._place(CATALOGUE_ARCHIVE), "w", zipfile.ZIP_DEFLATED) as archive:
            archive.write(catalogue, CATALOGUE)

    def catalogue_archive_served(self):
        return os.path.exists(os.path.join(self.root, CATALOGUE_ARCHIVE))
