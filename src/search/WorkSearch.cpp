/*
 * Fills the result grid with catalogue rows found in two passes. The exact pass looks for the
 * typed text, byte for byte, in the column its first character's script picks. The forgiving pass
 * looks for SearchKeys' folded keys in a SearchIndex's folded columns. exactThenForgiving puts the
 * exact rows first and appends only forgiving rows the exact pass did not list. listRows then cuts
 * the result back to its header and copies the rows. Every loop over catalogue rows starts at 1,
 * so the header row is never matched.
 */
#include "search/WorkSearch.h"

#include "catalogue/CatalogueColumns.h"
#include "search/CharType.h"
#include "search/SearchIndex.h"
#include "search/SearchKeys.h"

#include <algorithm>

namespace yomikura {

namespace {

// The three columns one exact search may read, picked together by the script of the text.
struct SearchColumns
{
    int author;
    int title;
    int subtitle;
};

// Maps CharType's class name to columns: "HIRA" picks the Kana columns, "KANA" the Katakana ones,
// "ABC" the Romaji ones.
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
    // An empty cell never matches, so an empty text (which find locates at 0 in any cell) cannot
    // list blank cells.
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

std::vector<int> keyColumns(const std::vector<SearchKey>& keys)
{
    std::vector<int> columns;
    for (const SearchKey& key : keys)
        columns.push_back(key.column);
    return columns;
}

// The rows the keys find that are not among the exact rows, in catalogue
// order. An index that does not fit the catalogue is not used: the columns
// are folded afresh.
std::vector<int> forgivingRows(const StringGrid& catalogue, const SearchIndex& index,
                               const std::vector<SearchKey>& keys, const std::vector<int>& exactRows)
{
    if (keys.empty())
        return {};
    const bool fits = index.fits(catalogue);
    // When the given index fits, the empty default index is built but never read. Otherwise only
    // the columns the keys name are folded, once per call.
    const SearchIndex ownIndex = fits ? SearchIndex() : SearchIndex(catalogue, keyColumns(keys));
    const SearchIndex& used = fits ? index : ownIndex;

    // One flag per catalogue row, header included, so row numbers index it directly and a row
    // found by several keys is still listed once.
    std::vector<char> matched(static_cast<std::size_t>(catalogue.rowCount()), 0);
    for (const SearchKey& key : keys) {
        // A key whose column is not in the index gives nullptr and finds nothing.
        if (const FoldedColumn* column = used.column(key.column))
            column->markMatches(key.text, matched);
    }
    // Clearing the exact rows' flags keeps the forgiving pass from listing them again, whatever
    // key found them.
    for (const int row : exactRows)
        matched[static_cast<std::size_t>(row)] = 0;

    std::vector<int> rows;
    // Reading the flags in row order gives catalogue order, not the order in which the keys found
    // the rows.
    for (int row = 1; row < catalogue.rowCount(); ++row) {
        if (matched[static_cast<std::size_t>(row)])
            rows.push_back(row);
    }
    return rows;
}

std::vector<int> exactThenForgiving(const StringGrid& catalogue, const SearchIndex& index,
                                    std::vector<int> exactRows, const std::vector<SearchKey>& keys)
{
    // For example, exact rows {5, 9, 5} and forgiving finds {3, 5, 12}: extra is {3, 12}, and the
    // result is {5, 9, 5, 3, 12}.
    const std::vector<int> extra = forgivingRows(catalogue, index, keys, exactRows);
    exactRows.insert(exactRows.end(), extra.begin(), extra.end());
    return exactRows;
}

int listRows(const StringGrid& catalogue, const std::vector<int>& rows, StringGrid& result)
{
    startList(result);
    return copyRows(catalogue, rows, result);
}

} // namespace

void startList(StringGrid& result)
{
    // Keeps only row 0, the header, so the list starts empty.
    result.setRowCount(1);
}

int copyRow(const StringGrid& catalogue, int catalogueRow, StringGrid& result)
{
    const int row = result.appendRow();
    // Only the first kResultColumnCount catalogue columns are copied; any later ones are left out.
    for (int col = 0; col < kResultColumnCount; ++col)
        result.setCell(col, row, catalogue.cell(col, catalogueRow));
    return row;
}

int copyRows(const StringGrid& catalogue, std::span<const int> catalogueRows, StringGrid& result)
{
    // Growing the result cell by cell would move its text again and again on
    // long lists; measuring first lets each column grow once.
    std::size_t largestColumnBytes = 0;
    // Example: two rows whose cells in a column hold 10 and 20 bytes total 30 for that column. The
    // largest such total over all result columns is what reserve gets.
    for (int col = 0; col < kResultColumnCount; ++col) {
        std::size_t bytes = 0;
        for (const int row : catalogueRows)
            bytes += catalogue.cell(col, row).size();
        largestColumnBytes = std::max(largestColumnBytes, bytes);
    }
    result.reserve(result.rowCount() + static_cast<int>(catalogueRows.size()), largestColumnBytes);

    for (const int row : catalogueRows)
        copyRow(catalogue, row, result);
    // Counts the rows given, duplicates included, which equals the rows appended.
    return static_cast<int>(catalogueRows.size());
}

std::vector<int> exactAuthorRows(const StringGrid& catalogue, std::string_view text)
{
    std::vector<int> rows;
    // The column is picked from the untrimmed text's first character. An empty text skips the pass
    // and lists nothing.
    if (!text.empty())
        collectMatches(catalogue, searchColumnsFor(CharType(text)).author, text, rows);
    return rows;
}

std::vector<int> exactTitleRows(const StringGrid& catalogue, std::string_view text)
{
    std::vector<int> rows;
    if (text.empty())
        return rows;
    const SearchColumns columns = searchColumnsFor(CharType(text));
    // Title matches first, then subtitle matches; a work matching in both is
    // in both groups.
    collectMatches(catalogue, columns.title, text, rows);
    // Subtitle matches come after every title match, so a row in both appears twice.
    collectMatches(catalogue, columns.subtitle, text, rows);
    return rows;
}

std::vector<int> authorRows(const StringGrid& catalogue, const SearchIndex& index, std::string_view text)
{
    return exactThenForgiving(catalogue, index, exactAuthorRows(catalogue, text), authorSearchKeys(text));
}

std::vector<int> titleRows(const StringGrid& catalogue, const SearchIndex& index, std::string_view text)
{
    return exactThenForgiving(catalogue, index, exactTitleRows(catalogue, text), titleSearchKeys(text));
}

int searchAuthors(const StringGrid& catalogue, std::string_view text, StringGrid& result)
{
    // A default index fits no catalogue, so this form folds the key columns afresh on every call.
    return searchAuthors(catalogue, SearchIndex(), text, result);
}

int searchAuthors(const StringGrid& catalogue, const SearchIndex& index, std::string_view text,
                  StringGrid& result)
{
    return listRows(catalogue, authorRows(catalogue, index, text), result);
}

int searchTitles(const StringGrid& catalogue, std::string_view text, StringGrid& result)
{
    return searchTitles(catalogue, SearchIndex(), text, result);
}

int searchTitles(const StringGrid& catalogue, const SearchIndex& index, std::string_view text,
                 StringGrid& result)
{
    return listRows(catalogue, titleRows(catalogue, index, text), result);
}

} // namespace yomikura
