#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace yomikura {

// What the forgiving search looks for where: the catalogue columns it reads
// for a reader's text, and the text, folded as that column is (SearchIndex),
// that it looks for in each.
//
// The text is trimmed of spaces (ASCII and U+3000) at both ends and folded;
// the script of the folded text's first character (CharType) then decides:
//
// | Folded text starts with | Author search           | Title search (title and subtitle)    |
// |-------------------------|-------------------------|--------------------------------------|
// | kanji, or anything else | as written              | as written                           |
// | hiragana or katakana    | katakana reading        | katakana readings                    |
// | a Latin letter          | romaji;                 | romaji;                              |
// |                         | katakana reading of the | katakana readings of the text as     |
// |                         | text as kana            | kana; as written                     |
//
// Kana are compared in katakana, so hiragana and katakana find each other.
// A text that starts with a vowel marked long (Ōe) counts as Latin. A Latin
// text is also read as romaji (romajiToKana), its marked vowels written out
// (ryūnosuke as ryuunosuke), and, when all of it converts, looked for as
// kana. Latin titles stand as written in the title
// columns, so a Latin title search looks there too; authors are written in
// kana or kanji, so an author search does not.
//
// Text that is empty after trimming, or not valid UTF-8, gives no keys.
struct SearchKey
{
    int column;
    std::string text;

    bool operator==(const SearchKey&) const = default;
};

std::vector<SearchKey> authorSearchKeys(std::string_view text);
std::vector<SearchKey> titleSearchKeys(std::string_view text);

} // namespace yomikura
