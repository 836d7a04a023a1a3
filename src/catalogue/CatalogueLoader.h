#pragma once

#include "grid/StringGrid.h"

#include <filesystem>

namespace yomikura {

inline constexpr const char* kNotUtf8Message =
    "作家別作品一覧ファイルの文字コードがUTF-8ではありません。\r\n再取得してください・・・";

struct CatalogueLoadResult
{
    int count = 0;      // records loaded, rows 1..count of the grid
    int shortLines = 0; // record lines with too few fields, skipped
};

// Loads the catalogue file into the catalogue grid. Row 0 (the header
// captions) is kept; rows 1..N become the N accepted records in file order
// and the grid ends with exactly N + 1 rows, whatever it held before. A record
// is skipped when its archive address is empty, contains "http://" or
// contains a comma, and when its line has too few fields (an empty line
// included); a skipped record takes no row.
//
// Throws std::runtime_error with a message for the user if the file cannot
// be read, or if its header line is not UTF-8 (the Shift_JIS edition of the
// catalogue); the grid is then unchanged.
CatalogueLoadResult ReadCSV(const std::filesystem::path& file, StringGrid& catalogue);

// The same with the size of the read chunks chosen, so the cutting of lines
// across chunk boundaries can be tested with small files.
CatalogueLoadResult ReadCSV(const std::filesystem::path& file, StringGrid& catalogue, std::size_t chunkSize);

} // namespace yomikura
