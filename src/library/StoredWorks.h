#pragma once

#include "grid/StringGrid.h"

#include <filesystem>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace yomikura {

// The stored-works check: a work counts as stored when a file of the name the
// store command gives it lies anywhere below the library folder, whatever
// folder holds it. Names are compared exactly, byte for byte.

// The names of every file below dir (the library folder), found in one walk
// of the whole tree, so a list of any length is checked with one search:
// hidden entries and the work folder included. Links to folders
// are followed, as the store command writes through them (a reader may keep
// an author on another disk); each folder is walked once, however many
// links lead to it, so a link back up the tree cannot lead the walk round in
// a circle. A link to a file counts by its own name. A folder that cannot be
// read counts as empty, a missing library as an empty one. Runs on a worker
// thread.
std::unordered_set<std::string> SearchFiles(const std::filesystem::path& dir);

// The name a work's file is stored under: the subtitle's when there is one,
// else the title's, made safe and with ".txt". Empty for a work with neither.
std::string expectedFileName(std::string_view subtitle, std::string_view title);

// Removes rows of the result grid, all in one pass; the rows below move up,
// column 0 keeping its values. The header row and rows past the last stay
// as they are. rows is ascending.
void DeleteRow(StringGrid& result, std::span<const int> rows);

// The marks after DeleteRow removed rows (ascending): marks designate works,
// so the marks of removed rows go and the others move up with their rows.
std::set<int> marksAfterRemoving(const std::set<int>& marks, const std::vector<int>& removedRows);

struct StoredCheckResult
{
    int removed = 0;
};

// Removes every row whose work is stored, in one pass over the grid, with the
// same outcome as removing them one by one from the bottom up. Marks
// designate works, so the marks of removed rows are dropped and the others
// move up with their rows. Runs on the window's thread.
StoredCheckResult removeStoredWorks(StringGrid& result, const std::unordered_set<std::string>& stored,
                                    std::set<int>& marks);

} // namespace yomikura
