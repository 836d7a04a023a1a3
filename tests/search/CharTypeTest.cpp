/*
 * Checks CharType, which returns a class name for the first UTF-8 character of a text: HIRA for
 * U+3040 to U+309F, KANA for U+30A0 to U+30FF, KNJ for U+4E00 to U+9FFF, ABC for ASCII letters, NO
 * for the empty text and OTHER for everything else, malformed UTF-8 included. One parameterised
 * fixture runs three tables of cases. The first table checks the bounds of each range, the second
 * common and easily confused characters, and the third broken byte sequences. Each case carries a
 * short reason that labels it in test output and in failure messages.
 */
#include "search/CharType.h"

#include <gtest/gtest.h>

#include <string>

using namespace yomikura;

namespace {

// One input text, the class name CharType is expected to return for it, and the reason that names
// the case.
struct CharTypeCase
{
    std::string_view text;
    std::string_view expected;
    std::string_view why;
};

// gtest finds PrintTo by argument-dependent lookup when it prints a parameter; printing only the
// reason keeps output readable, where the raw bytes of a broken or unusual text would not be.
void PrintTo(const CharTypeCase& c, std::ostream* os)
{
    *os << c.why;
}

// An empty fixture: every case comes from the parameter tables below.
class CharTypeClasses : public ::testing::TestWithParam<CharTypeCase>
{
};

TEST_P(CharTypeClasses, ClassOfTheFirstCharacter)
{
    const CharTypeCase& c = GetParam();
    // Streaming the reason puts the case's name next to the mismatch, so a failure can be told
    // apart without reading its bytes.
    EXPECT_EQ(CharType(c.text), c.expected) << c.why;
}

// Each range with the code points just inside and just outside its bounds.
INSTANTIATE_TEST_SUITE_P(RangeBounds, CharTypeClasses,
                         ::testing::Values(CharTypeCase{"\u303F", "OTHER", "U+303F below hiragana"},
                                           CharTypeCase{"\u3040", "HIRA", "U+3040 first of hiragana"},
                                           CharTypeCase{"\u309F", "HIRA", "U+309F last of hiragana"},
                                           CharTypeCase{"\u30A0", "KANA", "U+30A0 first of katakana"},
                                           CharTypeCase{"\u30FF", "KANA", "U+30FF last of katakana"},
                                           CharTypeCase{"\u3100", "OTHER", "U+3100 above katakana"},
                                           CharTypeCase{"\u4DFF", "OTHER", "U+4DFF below the kanji block"},
                                           CharTypeCase{"\u4E00", "KNJ", "U+4E00 first kanji"},
                                           CharTypeCase{"\u9FFF", "KNJ", "U+9FFF last kanji"},
                                           CharTypeCase{"\uA000", "OTHER", "U+A000 above the kanji block"},
                                           CharTypeCase{"@", "OTHER", "@ before A"},
                                           CharTypeCase{"A", "ABC", "A"}, CharTypeCase{"Z", "ABC", "Z"},
                                           CharTypeCase{"[", "OTHER", "[ after Z"},
                                           CharTypeCase{"`", "OTHER", "` before a"},
                                           CharTypeCase{"a", "ABC", "a"}, CharTypeCase{"z", "ABC", "z"},
                                           CharTypeCase{"{", "OTHER", "{ after z"}));

// Characters close to the ranges. Sound and iteration marks inside the kana blocks take their
// block's class. U+3005, half-width and full-width forms, kanji outside U+4E00 to U+9FFF and every
// code point above U+FFFF are OTHER. A leading space also makes the whole text OTHER, since only
// the first character decides.
INSTANTIATE_TEST_SUITE_P(
    CommonCharacters, CharTypeClasses,
    ::testing::Values(
        CharTypeCase{"", "NO", "empty text"}, CharTypeCase{"やま", "HIRA", "hiragana word"},
        CharTypeCase{"ヤマ", "KANA", "katakana word"}, CharTypeCase{"山", "KNJ", "kanji"},
        CharTypeCase{"yama", "ABC", "romaji"}, CharTypeCase{"Yama", "ABC", "capitalised romaji"},
        CharTypeCase{"山やま", "KNJ", "only the first character counts"},
        CharTypeCase{"やま山", "HIRA", "only the first character counts, again"},
        CharTypeCase{"ーやま", "KANA", "long vowel mark U+30FC"},
        CharTypeCase{"・", "KANA", "katakana middle dot U+30FB"},
        CharTypeCase{"゛", "HIRA", "voiced sound mark U+309B"},
        CharTypeCase{"゜", "HIRA", "semi-voiced sound mark U+309C"},
        CharTypeCase{"ゝ", "HIRA", "hiragana iteration mark"},
        CharTypeCase{"ゞ", "HIRA", "voiced iteration mark"},
        CharTypeCase{"々", "OTHER", "ideographic iteration mark U+3005"},
        CharTypeCase{"〆", "OTHER", "U+3006"}, CharTypeCase{"ｱ", "OTHER", "half-width katakana U+FF71"},
        CharTypeCase{"｡", "OTHER", "half-width full stop U+FF61"},
        CharTypeCase{"ﾟ", "OTHER", "half-width semi-voiced mark U+FF9F"},
        CharTypeCase{"０", "OTHER", "full-width digit U+FF10"},
        CharTypeCase{"９", "OTHER", "full-width digit U+FF19"},
        CharTypeCase{"Ａ", "OTHER", "full-width A U+FF21"},
        CharTypeCase{"ｚ", "OTHER", "full-width z U+FF5A"},
        CharTypeCase{"ｙａｍａ", "OTHER", "full-width romaji"}, CharTypeCase{"1", "OTHER", "ASCII digit"},
        CharTypeCase{" やま", "OTHER", "leading space"},
        CharTypeCase{"　", "OTHER", "ideographic space U+3000"},
        CharTypeCase{"「", "OTHER", "corner bracket"}, CharTypeCase{"é", "OTHER", "two-byte Latin letter"},
        CharTypeCase{"\u3400", "OTHER", "kanji extension A"},
        CharTypeCase{"\uF900", "OTHER", "compatibility ideograph"},
        CharTypeCase{"𠮷", "OTHER", "kanji above U+FFFF (high surrogate)"},
        CharTypeCase{"😀", "OTHER", "emoji"},
        CharTypeCase{"\U00010000", "OTHER", "first code point above U+FFFF"},
        CharTypeCase{"\U0010FFFF", "OTHER", "last code point"}));

// Bytes that are not valid UTF-8 cannot be classed as any script.
INSTANTIATE_TEST_SUITE_P(
    BrokenUtf8, CharTypeClasses,
    ::testing::Values(CharTypeCase{"\x80", "OTHER", "stray continuation byte"},
                      CharTypeCase{"\xE3\x81", "OTHER", "truncated hiragana"},
                      CharTypeCase{"\xE3\x81\x41", "OTHER", "hiragana lead with an ASCII third byte"},
                      CharTypeCase{"\xE3\x41", "OTHER", "lead byte then ASCII A"},
                      CharTypeCase{"\xC1\x81", "OTHER", "overlong A"},
                      CharTypeCase{"\xE0\x81\x81", "OTHER", "overlong A in three bytes"},
                      CharTypeCase{"\xED\xA0\x80", "OTHER", "encoded surrogate"},
                      CharTypeCase{"\xF0\x8F\xBF\xBF", "OTHER", "overlong four-byte form"},
                      CharTypeCase{"\xF4\x90\x80\x80", "OTHER", "above U+10FFFF"},
                      CharTypeCase{"\xFF\x61", "OTHER", "invalid byte then the letter a"}));

} // namespace
