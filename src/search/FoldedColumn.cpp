#include "search/FoldedColumn.h"

#include "grid/GridIndexError.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace yomikura {

namespace {

constexpr char kCellEnd = '\0';

} // namespace

FoldedColumn::FoldedColumn(const StringGrid& catalogue, int column, Folding folding)
    : m_column(column)
    , m_folding(folding)
{
    const int rowCount = catalogue.rowCount();
    std::size_t textBytes = 0;
    for (int row = 1; row < rowCount; ++row)
        textBytes += catalogue.cell(column, row).size() + 1;
    if (textBytes > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("catalogue column too large to index");

    // No fold makes a text longer, so this is all the room it needs.
    m_text.reserve(textBytes);
    m_starts.reserve(static_cast<std::size_t>(rowCount));
    m_starts.push_back(0); // the header row is never searched
    for (int row = 1; row < rowCount; ++row) {
        m_starts.push_back(static_cast<std::uint32_t>(m_text.size()));
        appendFolded(m_text, catalogue.cell(column, row), folding);
        m_text.push_back(kCellEnd);
    }
    for (const char byte : m_text)
        ++m_byteCounts[static_cast<unsigned char>(byte)];
}

std::string_view FoldedColumn::foldedCell(int row) const
{
    if (row < 0 || row >= rowCount())
        throw GridIndexError(m_column, row);
    if (row == 0)
        return {};
    const std::size_t start = m_starts[static_cast<std::size_t>(row)];
    const std::size_t end = static_cast<std::size_t>(row) + 1 < m_starts.size()
                                ? m_starts[static_cast<std::size_t>(row) + 1]
                                : m_text.size();
    return std::string_view(m_text).substr(start, end - start - 1); // without its NUL
}

void FoldedColumn::markMatches(std::string_view key, std::vector<char>& matched) const
{
    if (key.empty() || key.find(kCellEnd) != std::string_view::npos)
        return;
    if (matched.size() < m_starts.size())
        matched.resize(m_starts.size());

    const std::size_t rareOffset = rarestByteOffset(key);
    const auto rareByte = static_cast<unsigned char>(key[rareOffset]);
    if (m_byteCounts[rareByte] == 0)
        return;

    const char* const begin = m_text.data();
    const char* const end = begin + m_text.size();
    auto rowStart = m_starts.begin() + 1;
    // Where the rare byte would stand for a match at the current start.
    const char* pos = begin + rareOffset;
    while (pos < end) {
        const void* found = std::memchr(pos, rareByte, static_cast<std::size_t>(end - pos));
        if (!found)
            return;
        const char* const candidate = static_cast<const char*>(found) - rareOffset;
        if (static_cast<std::size_t>(end - candidate) < key.size() ||
            std::memcmp(candidate, key.data(), key.size()) != 0) {
            pos = static_cast<const char*>(found) + 1;
            continue;
        }
        const auto offset = static_cast<std::uint32_t>(candidate - begin);
        // Rows are met in order, so the search for the row goes on from the
        // last one found.
        rowStart = std::upper_bound(rowStart, m_starts.end(), offset) - 1;
        matched[static_cast<std::size_t>(rowStart - m_starts.begin())] = 1;
        // The rest of this cell can add nothing: go on from the next one.
        ++rowStart;
        if (rowStart == m_starts.end())
            return;
        pos = begin + *rowStart + rareOffset;
    }
}

std::size_t FoldedColumn::rarestByteOffset(std::string_view key) const noexcept
{
    std::size_t rarest = 0;
    for (std::size_t i = 1; i < key.size(); ++i) {
        if (m_byteCounts[static_cast<unsigned char>(key[i])] <
            m_byteCounts[static_cast<unsigned char>(key[rarest])])
            rarest = i;
    }
    return rarest;
}

std::size_t FoldedColumn::memoryBytes() const noexcept
{
    return sizeof(*this) + m_text.capacity() + m_starts.capacity() * sizeof(std::uint32_t);
}

} // namespace yomikura
