#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace yomikura {

// Romaji as a reader types it, turned into hiragana the way a Japanese input
// method does, so that it can be looked for in the catalogue's readings.
//
// Syllables are taken longest first, in any of the usual spellings: Hepburn
// (shi, chi, tsu, fu, ji, sha, chu, jo), kunrei (si, ti, tu, hu, zi, sya, tyu,
// zyo) and keyboard ones (cya, jya, xtu, la, thi, va). Long vowels stay as
// typed: chuumon is ちゅうもん, chumon ちゅもん.
// - n is ん before a consonant other than y, at the end, and as nn or n'.
//   Before a vowel or y it starts a syllable (na, nya), so n + n + vowel is
//   ん and then a syllable of the n row: konnichiwa is こんにちわ, annai
//   あんない, while shin'ichi is しんいち. m before b or p is ん too (shimbun).
// - A doubled consonant other than n is っ and the second letter starts the
//   next syllable (kitte, matcha as well as maccha); "-" is ー.
// - An apostrophe only parts syllables. Capitals are read as small letters.
//   Digits, spaces, other punctuation and non-ASCII text are kept as they are.
//
// nullopt when a letter is left that starts no syllable (a lone consonant,
// "q", "kz"), a trailing one too: an input method would still be showing it
// as a Latin letter, and no reading holds one.
std::optional<std::string> romajiToKana(std::string_view romaji);

} // namespace yomikura
