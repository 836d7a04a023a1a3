/*
 * Builds the FoldedColumn copies that the forgiving search scans. Each indexed catalogue column
 * gets one copy, folded in the way kIndexedColumns pairs with that column. One constructor builds
 * all nine table entries, the other builds only those in a caller's list, and both keep table
 * order. The row count at build time is stored, so fits can tell whether a grid still has that
 * many rows.
 */
#include "search/SearchIndex.h"

#include "catalogue/CatalogueColumns.h"

#include <algorithm>

namespace yomikura {

using namespace CatalogueColumn;

// Names and readings are compared without spaces; the as-written title and
// subtitle keep theirs, which part the words of Latin titles. The romaji
// columns are spelled one way, whoever wrote them (the file's author romaji
// or HiraToRoma's).
const std::array<SearchIndex::IndexedColumn, 9> SearchIndex::kIndexedColumns = {{
    {Author, Folding::Spaceless},
    {AuthorKatakana, Folding::SpacelessKatakana},
    {AuthorRomaji, Folding::SpacelessRomaji},
    {Title, Folding::WidthAndCase},
    {TitleKatakana, Folding::SpacelessKatakana},
    {TitleRomaji, Folding::SpacelessRomaji},
    {Subtitle, Folding::WidthAndCase},
    {SubtitleKatakana, Folding::SpacelessKatakana},
    {SubtitleRomaji, Folding::SpacelessRomaji},
}};

SearchIndex::SearchIndex(const StringGrid& catalogue)
    : m_rowCount(catalogue.rowCount())
{
    // Reserving first means emplace_back never reallocates while the nine columns are built.
    m_columns.reserve(kIndexedColumns.size());
    for (const IndexedColumn& indexed : kIndexedColumns)
        m_columns.emplace_back(catalogue, indexed.column, indexed.folding);
}

SearchIndex::SearchIndex(const StringGrid& catalogue, std::span<const int> columns)
    : m_rowCount(catalogue.rowCount())
{
    // The loop walks the table, not the caller's list. Order therefore follows kIndexedColumns,
    // repeated entries in columns add nothing, and columns missing from the table are ignored.
    for (const IndexedColumn& indexed : kIndexedColumns) {
        if (std::find(columns.begin(), columns.end(), indexed.column) != columns.end())
            m_columns.emplace_back(catalogue, indexed.column, indexed.folding);
    }
}

bool SearchIndex::fits(const StringGrid& catalogue) const noexcept
{
    // Only the row count is compared. A grid of the same size with changed cells still fits, even
    // though each FoldedColumn is a copy. An index built from an empty grid fits nothing.
    return m_rowCount > 0 && m_rowCount == catalogue.rowCount();
}

const FoldedColumn* SearchIndex::column(int catalogueColumn) const noexcept
{
    const auto found = std::find_if(m_columns.begin(), m_columns.end(),
                                    [&](const FoldedColumn& c) { return c.column() == catalogueColumn; });
    // The result is nullptr for a column this index did not build, for example one left out of the
    // list passed to the second constructor.
    return found == m_columns.end() ? nullptr : &*found;
}

// The answer comes from the table alone, whether or not this index built that column.
std::optional<Folding> SearchIndex::foldingOf(int catalogueColumn) noexcept
{
    for (const IndexedColumn& indexed : kIndexedColumns) {
        if (indexed.column == catalogueColumn)
            return indexed.folding;
    }
    return std::nullopt;
}

std::size_t SearchIndex::memoryBytes() const noexcept
{
    // The vector's capacity slots are counted, and each column adds its own memoryBytes.
    std::size_t bytes = m_columns.capacity() * sizeof(FoldedColumn);
    for (const FoldedColumn& column : m_columns)
        bytes += column.memoryBytes();
    return bytes;
}

} // namespace yomikura
