/*
 * Checks the utf8 helpers against each other. A table of byte sequences must get the same verdict
 * from isValid and decode, and decode must report the first code point and how many bytes it used.
 * Code points of every encoded length must round-trip through append and decode. codePoints and
 * the three-byte helpers are checked too.
 */
#include "base/Utf8.h"

#include <gtest/gtest.h>

#include <string>

using namespace yomikura;

namespace {

struct Sequence
{
    const char* name;
    std::string bytes;
    bool valid;
    char32_t first; // the first code point decoded
    // The bytes decode uses for the first code point; on an ill-formed start it is 1, so a caller
    // steps over exactly one byte.
    std::size_t firstLength;
};

class Utf8Sequences : public ::testing::TestWithParam<Sequence>
{
};

TEST_P(Utf8Sequences, DecodeAndValidateAgree)
{
    const Sequence& sequence = GetParam();
    EXPECT_EQ(utf8::isValid(sequence.bytes), sequence.valid);
    const utf8::Decoded first = utf8::decode(sequence.bytes, 0);
    EXPECT_EQ(first.codePoint, sequence.first);
    EXPECT_EQ(first.length, sequence.firstLength);
}

// Every ill-formed start decodes to kReplacement and uses one byte. BadAfterGood shows that
// isValid checks the whole string, while decode at offset 0 still returns the good first
// character.
INSTANTIATE_TEST_SUITE_P(
    Table, Utf8Sequences,
    ::testing::Values(Sequence{"Ascii", "abc", true, U'a', 1}, Sequence{"Kana", "あ", true, U'あ', 3},
                      Sequence{"TwoBytes", "é", true, U'é', 2}, Sequence{"FourBytes", "𠮷", true, U'𠮷', 4},
                      Sequence{"Nul", std::string("\0a", 2), true, U'\0', 1},
                      Sequence{"StrayContinuation", "\x80", false, utf8::kReplacement, 1},
                      Sequence{"Truncated", "\xE3\x81", false, utf8::kReplacement, 1},
                      Sequence{"Overlong", "\xC0\xAF", false, utf8::kReplacement, 1},
                      Sequence{"Surrogate", "\xED\xA0\x80", false, utf8::kReplacement, 1},
                      Sequence{"AboveUnicode", "\xF4\x90\x80\x80", false, utf8::kReplacement, 1},
                      Sequence{"ShiftJis", "\x88\xA2\x90\xEC", false, utf8::kReplacement, 1},
                      Sequence{"BadAfterGood", "あ\xFF", false, U'あ', 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Utf8, AppendWritesEveryLengthBackAsDecoded)
{
    // Covers one through four encoded bytes, including both ends of the range, NUL and U+10FFFF.
    for (const char32_t codePoint :
         {U'\0', U'a', U'\u00E9', U'\u3042', U'\uFF0F', U'\U00020BB7', U'\U0010FFFF'}) {
        std::string text;
        utf8::append(text, codePoint);
        EXPECT_EQ(text.size(), utf8::encodedLength(codePoint));
        const utf8::Decoded back = utf8::decode(text, 0);
        EXPECT_TRUE(back.valid);
        EXPECT_EQ(back.codePoint, codePoint);
        EXPECT_EQ(back.length, text.size());
    }
}

} // namespace

namespace {

TEST(Utf8CodePoints, GiveEveryCodePointAndOneReplacementPerIllFormedByte)
{
    EXPECT_EQ(utf8::codePoints("a蜜\xF0\x9F\x8D\x8A"), U"a蜜🍊");
    // Three ill-formed bytes give three replacements: a truncated sequence is not folded into a
    // single U+FFFD.
    EXPECT_EQ(utf8::codePoints("x\xC3\xE3\x81"), U"x\uFFFD\uFFFD\uFFFD");
    EXPECT_EQ(utf8::codePoints(""), U"");
}

TEST(Utf8AppendThreeByte, WritesWhatThreeByteCodePointAtReads)
{
    // U+0800 is the smallest three-byte code point and U+FFFD is the replacement character itself;
    // the other two are a full-width and a half-width katakana.
    for (const char32_t codePoint : {U'\u0800', U'ア', U'ｱ', U'\uFFFD'}) {
        std::string text = "x";
        utf8::appendThreeByte(text, codePoint);
        std::string expected = "x";
        utf8::append(expected, codePoint);
        EXPECT_EQ(text, expected);
        EXPECT_EQ(utf8::threeByteCodePointAt(text, 1), codePoint);
    }
}

} // namespace
