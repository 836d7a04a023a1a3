#pragma once

#include "grid/StringGrid.h"

#include <span>
#include <string_view>
#include <vector>

namespace yomikura {

class SearchIndex;

// The searches that fill the result grid from the catalogue grid, and the two
// steps every list command shares: cutting the result grid back and copying a
// matching catalogue row into it. The catalogue grid is only read.
//
// A search lists what the reader typed, then what the reader meant.
//
// First the exact pass: a row matches when the text, exactly as typed (not
// trimmed, no case, width or kana folding), stands anywhere in the searched
// cell, byte for byte. The script of its first character (CharType) picks
// the column: kanji and anything unclassed the text as written, hiragana,
// katakana and Latin letters their reading columns. An author search lists
// its matches in catalogue order; a title search lists the title matches,
// then the subtitle matches, each in catalogue order, so a work matching in
// both is listed twice.
//
// Then the forgiving pass: the text trimmed and folded (TextFolding), read as
// romaji when it is Latin, and looked for in the folded columns that
// SearchKeys names. It adds, in catalogue order and each once, the rows it
// finds that the exact pass did not list at all. So the exact pass's list is
// always the start of the result, unchanged, and a work is listed twice only
// where the exact pass lists it twice.
//
// The searches that take a SearchIndex read the folded columns from it; the
// ones without (or with an index that does not fit the catalogue) fold the
// columns this text needs on every call, which on a full catalogue costs
// several times the search itself. Whoever searches often keeps an index.

// Cuts the result grid back to its header row before a new list.
void startList(StringGrid& result);

// Appends a copy of the catalogue row's first eight cells (No .. 作品URL,
// unchanged, No included) and returns the number of the new row.
int copyRow(const StringGrid& catalogue, int catalogueRow, StringGrid& result);

// Appends copies of these catalogue rows, in the order given (a row may come
// more than once), and returns how many it appended.
int copyRows(const StringGrid& catalogue, std::span<const int> catalogueRows, StringGrid& result);

// The catalogue rows the exact pass lists, in its order.
std::vector<int> exactAuthorRows(const StringGrid& catalogue, std::string_view text);
std::vector<int> exactTitleRows(const StringGrid& catalogue, std::string_view text);

// The catalogue rows a search lists: the exact pass's, then the forgiving
// pass's additions.
std::vector<int> authorRows(const StringGrid& catalogue, const SearchIndex& index, std::string_view text);
std::vector<int> titleRows(const StringGrid& catalogue, const SearchIndex& index, std::string_view text);

// Lists the rows of authorRows and returns how many. An empty text lists
// nothing.
int searchAuthors(const StringGrid& catalogue, std::string_view text, StringGrid& result);
int searchAuthors(const StringGrid& catalogue, const SearchIndex& index, std::string_view text,
                  StringGrid& result);

// Lists the rows of titleRows and returns how many rows it listed.
int searchTitles(const StringGrid& catalogue, std::string_view text, StringGrid& result);
int searchTitles(const StringGrid& catalogue, const SearchIndex& index, std::string_view text,
                 StringGrid& result);

} // namespace yomikura
