#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace yomikura {

// Romaji is written many ways for one reading. The catalogue's author romaji
// comes from the file and leaves long vowels out (ryunosuke, soseki, koson);
// its title romaji is spelled kana by kana from the reading (りゅう is riyuu,
// きょう kiyou); readers type Hepburn with marks (ryūnosuke, Tôkyô), doubled
// vowels (ryuunosuke) or short ones. These fold them to one spelling.

// The lower-case vowel that a vowel with a macron or circumflex (ā ī ū ē ō,
// â î û ê ô, and their capitals) lengthens, or 0 for any other code point.
char longVowelOf(char32_t codePoint) noexcept;

// Whether the code point is a combining macron or circumflex (U+0304,
// U+0302), which lengthens the vowel before it.
bool isCombiningLongVowelMark(char32_t codePoint) noexcept;

// The text with every marked long vowel written as romaji input writes it:
// ā ī ū ē as aa ii uu ee, and ō as ou, the far more common spelling of a
// long o in kana (とう, not とお). A combining mark repeats the vowel before
// it in the same way. Everything else stays as it is.
std::string withLongVowelsSpelledOut(std::string_view text);

// Respells the lower-case romaji in text from offset from onwards, in
// place, so that spellings of one reading compare equal:
// - a consonant, i and y before a vowel, as HiraToRoma spells a small ゃ ゅ ょ
//   (kiyo, riyuu), is written consonant + y (kyo, ryuu), and shi, chi and ji
//   lose the iy (shiya is sha);
// - a long vowel is written short: a vowel after the same vowel, and u after
//   o, are dropped (ryuu is ryu, souseki soseki, ooka oka).
// "ei" stays, as Hepburn writes it (keiichi is keichi, never kechi).
// Only letters and digits are expected; anything else parts words.
void foldRomajiSpelling(std::string& text, std::size_t from);

} // namespace yomikura
