/*
 * Helpers for the library tests. They turn a list of works into a catalogue-shaped StringGrid or a
 * MarkedWork, and write or read a file's raw bytes. Each CatalogueRow holds the text fields of one
 * work. gridOf puts them in rows 1 and up below a caption row.
 */
#pragma once

#include "catalogue/CatalogueColumns.h"
#include "grid/StringGrid.h"
#include "library/StoreOutcome.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

// One work as a catalogue row gives it, for the record's tests.
struct CatalogueRow
{
    std::string no;
    std::string author;
    std::string title;
    std::string subtitle{};
    std::string url{};
    std::string updated{};
};

// A grid of these rows: the catalogue's 17 columns, or the result grid's 8.
inline yomikura::StringGrid gridOf(const std::vector<CatalogueRow>& rows,
                                   int columns = yomikura::kCatalogueColumnCount)
{
    using namespace yomikura;
    // One row per work plus row 0 for the captions. Columns not set below stay empty.
    StringGrid grid(columns, static_cast<int>(rows.size()) + 1);
    writeCaptions(grid);
    // Grid row r holds rows[r - 1], since row 0 is the caption row.
    for (int row = 1; row < grid.rowCount(); ++row) {
        const CatalogueRow& r = rows[static_cast<std::size_t>(row - 1)];
        grid.setCell(CatalogueColumn::No, row, r.no);
        grid.setCell(CatalogueColumn::Author, row, r.author);
        grid.setCell(CatalogueColumn::Title, row, r.title);
        grid.setCell(CatalogueColumn::Subtitle, row, r.subtitle);
        grid.setCell(CatalogueColumn::Updated, row, r.updated);
        grid.setCell(CatalogueColumn::Url, row, r.url);
    }
    return grid;
}

inline yomikura::MarkedWork markedWork(const CatalogueRow& r)
{
    // Row is fixed at 1, the row a single-work gridOf would put the work in.
    return {.row = 1,
            .author = r.author,
            .title = r.title,
            .subtitle = r.subtitle,
            .url = r.url,
            .no = r.no,
            .updated = r.updated};
}

inline void writeText(const std::filesystem::path& file, std::string_view bytes)
{
    // Missing parent folders are created first, so a test can write to a nested path in one call.
    std::filesystem::create_directories(file.parent_path());
    // Binary and truncate, so the file holds exactly the given bytes with no line-end translation.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    // Reads every byte of the file. A file that cannot be opened gives an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
