#pragma once

#include "grid/StringGrid.h"
#include "search/FoldedColumn.h"
#include "search/TextFolding.h"

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace yomikura {

// The catalogue columns that the forgiving search reads, each folded once
// (FoldedColumn), so that a search folds only the reader's text. Made from
// the catalogue grid after it is loaded; it is a copy and does not follow
// later changes, so whoever loads the catalogue makes a new one.
//
// Indexed are the as-written author, title and subtitle, their katakana
// readings and their romaji. The hiragana readings are not: the katakana
// column holds the same readings with hiragana as katakana, and the search
// compares all kana in katakana.
class SearchIndex
{
public:
    // The columns searched, and the fold of each.
    struct IndexedColumn
    {
        int column;
        Folding folding;
    };
    static const std::array<IndexedColumn, 9> kIndexedColumns;

    // An index of no catalogue: it fits none.
    SearchIndex() = default;

    // Every indexed column of the catalogue.
    explicit SearchIndex(const StringGrid& catalogue);

    // Only these of the indexed columns; any other number is ignored.
    SearchIndex(const StringGrid& catalogue, std::span<const int> columns);

    // Whether it can serve a search of this catalogue: made from a grid of
    // the same row count. It cannot tell a reloaded catalogue of the same
    // length, hence a new index after every load.
    bool fits(const StringGrid& catalogue) const noexcept;

    // The folded column, or nullptr when it is not in this index.
    const FoldedColumn* column(int catalogueColumn) const noexcept;

    // The fold of an indexed column, nullopt for a column not searched this
    // way.
    static std::optional<Folding> foldingOf(int catalogueColumn) noexcept;

    std::size_t memoryBytes() const noexcept;

private:
    int m_rowCount = 0;
    std::vector<FoldedColumn> m_columns;
};

} // namespace yomikura
