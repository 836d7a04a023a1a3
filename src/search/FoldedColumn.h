#pragma once

#include "grid/StringGrid.h"
#include "search/TextFolding.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace yomikura {

// One column of the catalogue grid in folded form, for the forgiving search:
// the folded texts of all data rows in one buffer, in row order, each ended by
// a NUL byte, and where each begins. Looking for a text is then one scan of
// one buffer rather than a search in each of 25,000 cells, and a match never
// runs from one cell into the next as no search text holds a NUL.
//
// The scan looks for the key's byte that is rarest in the column and checks
// the whole key only where that byte stands. Kana in UTF-8 share their first
// two bytes (E3 81..83), so a search led by those stops at every character;
// the last byte of a kana is some sixty times rarer.
//
// It is a copy: it does not follow later changes of the grid.
class FoldedColumn
{
public:
    FoldedColumn(const StringGrid& catalogue, int column, Folding folding);

    int column() const noexcept { return m_column; }
    Folding folding() const noexcept { return m_folding; }

    // The number of catalogue rows, header included, that it was made from.
    int rowCount() const noexcept { return static_cast<int>(m_starts.size()); }

    std::string_view foldedCell(int row) const;

    // Sets matched[row] for every data row whose folded cell holds the key,
    // which must already be folded the same way. An empty key, or one that
    // holds a NUL byte, matches nothing. matched is indexed by catalogue
    // row and grown to the row count when it is shorter.
    void markMatches(std::string_view key, std::vector<char>& matched) const;

    std::size_t memoryBytes() const noexcept;

private:
    int m_column;
    Folding m_folding;
    std::size_t rarestByteOffset(std::string_view key) const noexcept;

    std::string m_text;
    // How often each byte value stands in m_text.
    std::array<std::uint32_t, 256> m_byteCounts{};
    // Where each row's text starts; row 0, the header, is empty. The last
    // row ends at m_text.size().
    std::vector<std::uint32_t> m_starts;
};

} // namespace yomikura
