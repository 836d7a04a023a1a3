#include "search/WorkSearch.h"

#include "catalogue/CatalogueColumns.h"
#include "search/CharType.h"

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

// One pass over the catalogue's data rows; copies every match.
int listMatches(const StringGrid& catalogue, int column, std::string_view text, StringGrid& result)
{
    int count = 0;
    const int rowCount = catalogue.rowCount();
    for (int row = 1; row < rowCount; ++row) {
        if (cellMatches(catalogue.cell(column, row), text)) {
            copyRow(catalogue, row, result);
            ++count;
        }
    }
    return count;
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

int searchAuthors(const StringGrid& catalogue, std::string_view text, StringGrid& result)
{
    startList(result);
    if (text.empty())
        return 0;
    return listMatches(catalogue, searchColumnsFor(CharType(text)).author, text, result);
}

int searchTitles(const StringGrid& catalogue, std::string_view text, StringGrid& result)
{
    startList(result);
    if (text.empty())
        return 0;
    const SearchColumns columns = searchColumnsFor(CharType(text));
    const int titleMatches = listMatches(catalogue, columns.title, text, result);
    return titleMatches + listMatches(catalogue, columns.subtitle, text, result);
}
