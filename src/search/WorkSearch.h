#pragma once

#include "grid/StringGrid.h"

#include <span>
#include <string_view>

namespace yomikura {

// The searches that fill the result grid from the catalogue grid, and the two
// steps every list command shares: cutting the result grid back and copying a
// matching catalogue row into it. The catalogue grid is only read.
//
// A row matches when the search text stands anywhere in the searched cell,
// byte for byte: no case, width or kana folding, no trimming, so the user's
// text is looked for exactly as typed. The script of its first character
// (CharType) picks the column: kanji and anything unclassed the text as
// written, hiragana, katakana and Latin letters their reading columns.

// Cuts the result grid back to its header row before a new list.
void startList(StringGrid& result);

// Appends a copy of the catalogue row's first eight cells (No .. 作品URL,
// unchanged, No included) and returns the number of the new row.
int copyRow(const StringGrid& catalogue, int catalogueRow, StringGrid& result);

// Appends copies of these catalogue rows, in the order given (a row may come
// more than once), and returns how many it appended.
int copyRows(const StringGrid& catalogue, std::span<const int> catalogueRows, StringGrid& result);

// Lists every catalogue row whose author contains the text, in catalogue
// order, and returns how many. An empty text lists nothing.
int searchAuthors(const StringGrid& catalogue, std::string_view text, StringGrid& result);

// Lists the rows whose title contains the text, then the rows whose subtitle
// contains it, each in catalogue order, and returns how many rows it listed.
// A work matching in both is listed twice, once in each group.
int searchTitles(const StringGrid& catalogue, std::string_view text, StringGrid& result);

} // namespace yomikura
