// The author and title searches over a small catalogue made from the input.
//
// The input is cut at line breaks: the first piece is the search text, and
// every seven pieces after it are one work (author, title, subtitle, the
// three kana readings, the author's romaji), from which the row is made as
// the catalogue load makes it. Both searches run with the text, with and
// without an index, and their lists are checked against a plain scan: the
// exact matches first, in their order, then each row the forgiving pass finds
// once, in catalogue order; and the result grid holds copies of those rows.

#include "FuzzCheck.h"
#include "base/Utf8.h"
#include "catalogue/CatalogueColumns.h"
#include "catalogue/Readings.h"
#include "search/CharType.h"
#include "search/RomajiToKana.h"
#include "search/SearchIndex.h"
#include "search/SearchKeys.h"
#include "search/TextFolding.h"
#include "search/WorkSearch.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace yomikura;
using namespace CatalogueColumn;

namespace {

constexpr std::size_t kPiecesPerWork = 7;
constexpr int kMaxWorks = 64;

std::vector<std::string_view> pieces(std::string_view input)
{
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t lineBreak = input.find('\n');
        parts.push_back(input.substr(0, lineBreak));
        if (lineBreak == std::string_view::npos)
            return parts;
        input.remove_prefix(lineBreak + 1);
    }
}

std::string lowered(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

StringGrid catalogueOf(const std::vector<std::string_view>& parts)
{
    StringGrid catalogue(kCatalogueColumnCount);
    writeCaptions(catalogue);
    for (std::size_t first = 1; first + kPiecesPerWork <= parts.size() && catalogue.rowCount() <= kMaxWorks;
         first += kPiecesPerWork) {
        const auto piece = [&](std::size_t i) { return parts[first + i]; };
        const int row = catalogue.appendRow();
        catalogue.setCell(No, row, std::to_string(row));
        catalogue.setCell(Author, row, piece(0));
        catalogue.setCell(Title, row, piece(1));
        catalogue.setCell(Subtitle, row, piece(2));
        catalogue.setCell(Url, row, "https://www.aozora.gr.jp/cards/" + std::to_string(row) + ".zip");
        catalogue.setCell(AuthorKana, row, piece(3));
        catalogue.setCell(AuthorKatakana, row, HiraToKata(piece(3)));
        catalogue.setCell(AuthorRomaji, row, lowered(piece(6)));
        catalogue.setCell(TitleKana, row, piece(4));
        catalogue.setCell(TitleKatakana, row, HiraToKata(piece(4)));
        catalogue.setCell(TitleRomaji, row, HiraToRoma(piece(4)));
        catalogue.setCell(SubtitleKana, row, piece(5));
        catalogue.setCell(SubtitleKatakana, row, HiraToKata(piece(5)));
        catalogue.setCell(SubtitleRomaji, row, HiraToRoma(piece(5)));
    }
    return catalogue;
}

// The as-written column, or the reading column of the text's script.
int exactColumn(std::string_view text, int asWritten, int kana, int katakana, int romaji)
{
    const std::string charClass = CharType(text);
    if (charClass == "HIRA")
        return kana;
    if (charClass == "KANA")
        return katakana;
    if (charClass == "ABC")
        return romaji;
    return asWritten;
}

void scanColumn(const StringGrid& catalogue, int column, std::string_view text, std::vector<int>& rows)
{
    for (int row = 1; row < catalogue.rowCount(); ++row) {
        const std::string_view cell = catalogue.cell(column, row);
        if (!cell.empty() && cell.find(text) != std::string_view::npos)
            rows.push_back(row);
    }
}

std::vector<int> plainExactRows(const StringGrid& catalogue, std::string_view text, bool titles)
{
    std::vector<int> rows;
    if (text.empty())
        return rows;
    if (!titles) {
        scanColumn(catalogue, exactColumn(text, Author, AuthorKana, AuthorKatakana, AuthorRomaji), text,
                   rows);
        return rows;
    }
    scanColumn(catalogue, exactColumn(text, Title, TitleKana, TitleKatakana, TitleRomaji), text, rows);
    scanColumn(catalogue, exactColumn(text, Subtitle, SubtitleKana, SubtitleKatakana, SubtitleRomaji), text,
               rows);
    return rows;
}

// The rows any key finds in its column folded afresh, that the exact pass
// did not list, in catalogue order.
std::vector<int> plainForgivingRows(const StringGrid& catalogue, const std::vector<SearchKey>& keys,
                                    const std::vector<int>& exact)
{
    std::vector<int> rows;
    for (int row = 1; row < catalogue.rowCount(); ++row) {
        if (std::find(exact.begin(), exact.end(), row) != exact.end())
            continue;
        const bool found = std::any_of(keys.begin(), keys.end(), [&](const SearchKey& key) {
            const std::optional<Folding> folding = SearchIndex::foldingOf(key.column);
            FUZZ_CHECK(folding.has_value());
            // A key with a NUL byte matches nothing: the index ends its cells with one.
            return key.text.find('\0') == std::string::npos &&
                   folded(catalogue.cell(key.column, row), *folding).find(key.text) != std::string::npos;
        });
        if (found)
            rows.push_back(row);
    }
    return rows;
}

void checkKeys(std::string_view text, const std::vector<SearchKey>& keys)
{
    if (!utf8::isValid(text) || trimSpaces(text).empty())
        FUZZ_CHECK(keys.empty());
    for (const SearchKey& key : keys) {
        FUZZ_CHECK(!key.text.empty());
        FUZZ_CHECK(SearchIndex::foldingOf(key.column).has_value());
    }
}

void checkResultGrid(const StringGrid& catalogue, const std::vector<int>& rows, const StringGrid& result,
                     int count)
{
    FUZZ_CHECK(count == static_cast<int>(rows.size()));
    FUZZ_CHECK(result.rowCount() == count + 1);
    FUZZ_CHECK(result.cell(0, 0) == "No" && result.cell(Url, 0) == "作品URL");
    for (int i = 0; i < count; ++i) {
        for (int col = 0; col < kResultColumnCount; ++col)
            FUZZ_CHECK(result.cell(col, i + 1) == catalogue.cell(col, rows[static_cast<std::size_t>(i)]));
    }
}

StringGrid staleResult()
{
    StringGrid result(kResultColumnCount, 4);
    writeCaptions(result);
    for (int col = 0; col < kResultColumnCount; ++col)
        result.setCell(col, 2, "前の一覧");
    return result;
}

void checkSearch(const StringGrid& catalogue, const SearchIndex& index, std::string_view text, bool titles)
{
    const std::vector<int> exact =
        titles ? exactTitleRows(catalogue, text) : exactAuthorRows(catalogue, text);
    FUZZ_CHECK(exact == plainExactRows(catalogue, text, titles));

    const std::vector<int> rows =
        titles ? titleRows(catalogue, index, text) : authorRows(catalogue, index, text);
    FUZZ_CHECK(rows.size() >= exact.size());
    FUZZ_CHECK(std::equal(exact.begin(), exact.end(), rows.begin()));
    for (const int row : rows)
        FUZZ_CHECK(row >= 1 && row < catalogue.rowCount());

    const std::vector<SearchKey> keys = titles ? titleSearchKeys(text) : authorSearchKeys(text);
    checkKeys(text, keys);
    const std::vector<int> extra(rows.begin() + static_cast<long>(exact.size()), rows.end());
    FUZZ_CHECK(extra == plainForgivingRows(catalogue, keys, exact));

    // An index that does not fit is not used: the columns are folded afresh.
    const std::vector<int> unindexed =
        titles ? titleRows(catalogue, SearchIndex(), text) : authorRows(catalogue, SearchIndex(), text);
    FUZZ_CHECK(unindexed == rows);

    StringGrid result = staleResult();
    const int count =
        titles ? searchTitles(catalogue, index, text, result) : searchAuthors(catalogue, index, text, result);
    checkResultGrid(catalogue, rows, result, count);
}

void checkFolding(std::string_view text)
{
    for (const Folding folding :
         {Folding::WidthAndCase, Folding::Spaceless, Folding::SpacelessKatakana, Folding::SpacelessRomaji}) {
        const std::string once = folded(text, folding);
        FUZZ_CHECK(once.size() <= text.size());
        if (utf8::isValid(text)) {
            FUZZ_CHECK(utf8::isValid(once));
            FUZZ_CHECK(folded(once, folding) == once);
        }
    }
}

void checkRomaji(std::string_view text)
{
    const std::optional<std::string> kana = romajiToKana(text);
    if (!kana)
        return;
    FUZZ_CHECK(std::none_of(kana->begin(), kana->end(),
                            [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }));
    if (utf8::isValid(text))
        FUZZ_CHECK(utf8::isValid(*kana));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::string_view> parts =
        pieces(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string_view text = parts.front();
    const StringGrid catalogue = catalogueOf(parts);
    const SearchIndex index(catalogue);
    FUZZ_CHECK(index.fits(catalogue));

    checkFolding(text);
    checkRomaji(text);
    checkSearch(catalogue, index, text, false);
    checkSearch(catalogue, index, text, true);
    return 0;
}
