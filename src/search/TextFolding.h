#pragma once

#include <string>
#include <string_view>

namespace yomikura {

// The forms in which the forgiving search compares a reader's text with the
// catalogue. Both sides are folded the same way, so two texts that differ only
// in what a fold removes compare equal. All texts are UTF-8; bytes that are
// not valid UTF-8 are kept as they are.
//
// Every fold does the width and case folding:
// - full-width forms of ASCII (U+FF01..U+FF5E: ＡＢＣ, ａｂｃ, １２３, （）) become ASCII;
// - half-width katakana and punctuation (U+FF61..U+FF9F) become full-width,
//   a half-width voicing mark joining the kana before it (ｶﾞ is ガ, ﾊﾟ is パ);
//   a mark that joins nothing becomes the combining mark, as in Unicode's
//   compatibility mapping;
// - ASCII capitals become lower case (after the width fold, so Ａ is a);
// - the ideographic space U+3000 becomes an ASCII space;
// - an old or variant kanji becomes its common form (KanjiVariants: 國 is 国,
//   龍 竜), so old and new forms find each other.
enum class Folding
{
    // Width and case only: as-written titles and subtitles, whose words may
    // be parted by spaces that matter ("Fire on the Mountain").
    WidthAndCase,
    // Also drops every space and apostrophe: names and readings, which the
    // catalogue writes without spaces between family and given name or
    // between words, and whose romaji a reader types without the apostrophe
    // (junichiro for jun'ichiro).
    Spaceless,
    // Also writes hiragana as katakana (as HiraToKata does): readings, so
    // that a reading the catalogue gives in katakana is found by hiragana,
    // and hiragana readings by katakana.
    SpacelessKatakana,
    // Also reads the text as romaji and writes each reading one way
    // (RomajiSpelling): marked vowels (ō, û) as the plain vowel, long vowels
    // short and kiyo as kyo; "-" is dropped like a space. The romaji
    // columns, so that ryūnosuke, ryuunosuke and ryunosuke find each other.
    SpacelessRomaji,
};

// Appends the folded text to out.
void appendFolded(std::string& out, std::string_view text, Folding folding);

std::string folded(std::string_view text, Folding folding);

// The text without the ASCII spaces and ideographic spaces (U+3000) at
// either end.
std::string_view trimSpaces(std::string_view text);

} // namespace yomikura
