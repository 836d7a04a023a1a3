#include "search/WorkSearch.h"

#include "catalogue/CatalogueColumns.h"
#include "search/CharType.h"

#include <algorithm>
#include <vector>

namespace yomikura {

namespace {

struct SearchColumns
{
    int author;
    int title;
    int subtitle;
};

SearchColumns searchColumnsFor(std::string_view charClass)
{
    using namespace CatalogueColumn;
    if (charClass == "HIRA")
        return {AuthorKana, TitleKana, SubtitleKana};
    if (charClass == "KANA")
        return {AuthorKatakana, TitleKatakana, SubtitleKatakana};
    if (charClass == "ABC")
        return {AuthorRomaji, TitleRomaji, SubtitleRomaji};
    // Kanji, and text of no known script, are looked for as written.
    return {Author, Title, Subtitle};
}

bool cellMatches(std::string_view cell, std::string_view text)
{
    return !cell.empty() && cell.find(text) != std::string_view::npos;
}

// One pass over the catalogue's data rows: the numbers of the rows whose
// cell in the column holds the text, appended in catalogue order.
void collectMatches(const StringGrid& catalogue, int column, std::string_view text, std::vector<int>& rows)
{
    const int rowCount = catalogue.rowCount();
    for (int row = 1; row < rowCount; ++row) {
        if (cellMatches(catalogue.cell(column, row), text))
            rows.push_back(row);
    }
}

} // namespace

void startList(StringGrid& result)
{
    result.setRowCount(1);
}

int copyRow(const StringGrid& catalogue, int catalogueRow, StringGrid& result)
{
    const int row = result.appendRow();
    for (int col = 0; col < kResultColumnCount; ++col)
        result.setCell(col, row, catalogue.cell(col, catalogueRow));
    return row;
}

int copyRows(const StringGrid& catalogue, std::span<const int> catalogueRows, StringGrid& result)
{
    // Growing the result cell by cell would move its text again and again on
    // long lists; measuring first lets each column grow once.
    std::size_t largestColumnBytes = 0;
    for (int col = 0; col < kResultColumnCount; ++col) {
        std::size_t bytes = 0;
        for (const int row : catalogueRows)
            bytes += catalogue.cell(col, row).size();
        largestColumnBytes = std::max(largestColumnBytes, bytes);
    }
    result.reserve(result.rowCount() + static_cast<int>(catalogueRows.size()), largestColumnBytes);

    for (const int row : catalogueRows)
        copyRow(catalogue, row, result);
    return static_cast<int>(catalogueRows.size());
}

int searchAuthors(const StringGrid& catalogue, std::string_view text, StringGrid& result)
{
    startList(result);
    if (text.empty())
        return 0;
    std::vector<int> matches;
    collectMatches(catalogue, searchColumnsFor(CharType(text)).author, text, matches);
    return copyRows(catalogue, matches, result);
}

int searchTitles(const StringGrid& catalogue, std::string_view text, StringGrid& result)
{
    startList(result);
    if (text.empty())
        return 0;
    const SearchColumns columns = searchColumnsFor(CharType(text));
    // Title matches first, then subtitle matches; a work matching in both is
    // in both groups.
    std::vector<int> matches;
    collectMatches(catalogue, columns.title, text, matches);
    collectMatches(catalogue, columns.subtitle, text, matches);
    return copyRows(catalogue, matches, result);
}

} // namespace yomikura
