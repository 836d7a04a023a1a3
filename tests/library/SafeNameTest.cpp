#include "library/SafeName.h"

#include <gtest/gtest.h>

#include <string>

using namespace yomikura;

namespace {

std::string repeated(std::string_view piece, std::size_t times)
{
    std::string text;
    for (std::size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

struct NameCase
{
    const char* name;
    std::string input;
    std::string folder; // as a folder name
    std::string file;   // as a file name with ".txt"
};

void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.name;
}

class SafeNameCases : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(SafeNameCases, MakesAFolderName)
{
    EXPECT_EQ(safeFolderName(GetParam().input), GetParam().folder);
}

TEST_P(SafeNameCases, MakesAFileName)
{
    EXPECT_EQ(safeFileName(GetParam().input, ".txt"), GetParam().file);
}

// A safe name is left as it is, so a name read back from the library can
// be passed through again.
TEST_P(SafeNameCases, LeavesASafeFolderNameAsItIs)
{
    EXPECT_EQ(safeFolderName(GetParam().folder), GetParam().folder);
}

const NameCase kNameCases[] = {
    {"Kanji", "芥川竜之介", "芥川竜之介", "芥川竜之介.txt"},
    {"KanaAndFullWidthText", "ヴィヨンの妻　ＡＢＣ１２３", "ヴィヨンの妻　ＡＢＣ１２３",
     "ヴィヨンの妻　ＡＢＣ１２３.txt"},
    {"SpacesInside", "Edgar Allan  Poe", "Edgar Allan  Poe", "Edgar Allan  Poe.txt"},
    {"LeadingSpaceAndDotKept", " .a", " .a", " .a.txt"},
    {"DotsInside", "a.b..c", "a.b..c", "a.b..c.txt"},
    {"Slash", "上/下", "上／下", "上／下.txt"},
    {"Backslash", "C:\\temp", "C：＼temp", "C：＼temp.txt"},
    {"Colon", "序:破", "序：破", "序：破.txt"},
    {"Question", "誰?", "誰？", "誰？.txt"},
    {"AllNine", "\\/:*?\"<>|", "＼／：＊？＂＜＞｜", "＼／：＊？＂＜＞｜.txt"},
    {"SlashAlone", "/", "／", "／.txt"},
    {"Dot", ".", "．", "..txt"},
    {"DotDot", "..", "．．", "...txt"},
    {"TrailingDot", "或る女.", "或る女．", "或る女..txt"},
    {"TrailingSpaces", "門  ", "門\u3000\u3000", "門  .txt"},
    {"TrailingDotsAndSpaces", "a. .", "a．\u3000．", "a. ..txt"},
    {"TrailingRunPastFullWidthDot", "a.．.", "a．．．", "a.．..txt"},
    {"SpaceAlone", " ", "\u3000", " .txt"},
    {"Tab", "a\tb", "a\u2409b", "a\u2409b.txt"},
    {"LineBreaks", "a\r\nb", "a\u240D\u240Ab", "a\u240D\u240Ab.txt"},
    {"Nul", std::string("a\0b", 3), "a\u2400b", "a\u2400b.txt"},
    {"UnitSeparator", "\x1f", "\u241F", "\u241F.txt"},
    {"Delete", "a\x7f", "a\u2421", "a\u2421.txt"},
    {"TrailingControlIsNotASpace", "a.\x01", "a.\u2401", "a.\u2401.txt"},
    {"InvalidByte",
     "a\xff"
     "b",
     "a\uFFFDb", "a\uFFFDb.txt"},
    {"CutSequence", "\xe3\x81", "\uFFFD\uFFFD", "\uFFFD\uFFFD.txt"},
    {"LoneContinuationBytes", "\x80\xbf", "\uFFFD\uFFFD", "\uFFFD\uFFFD.txt"},
    {"OverlongSlashIsNoSlash", "\xc0\xaf", "\uFFFD\uFFFD", "\uFFFD\uFFFD.txt"},
    {"OverlongDot", "\xe0\x80\xae", "\uFFFD\uFFFD\uFFFD", "\uFFFD\uFFFD\uFFFD.txt"},
    {"EncodedSurrogate", "\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD", "\uFFFD\uFFFD\uFFFD.txt"},
    {"AboveUnicode", "\xf4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD", "\uFFFD\uFFFD\uFFFD\uFFFD.txt"},
    {"ShiftJisBytes", "\x96\xa8\x8a\xb9", "\uFFFD\uFFFD\uFFFD\uFFFD", "\uFFFD\uFFFD\uFFFD\uFFFD.txt"},
    {"FourByteCharacter", "𠮷野家", "𠮷野家", "𠮷野家.txt"},
    {"Empty", "", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Names, SafeNameCases, ::testing::ValuesIn(kNameCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Long names: the result is the longest whole-character start of the safe
// name that fits 255 bytes together with the extension.
struct LengthCase
{
    const char* name;
    std::string input;
    std::string extension;
    std::string expected;
};

void PrintTo(const LengthCase& c, std::ostream* os)
{
    *os << c.name;
}

class SafeNameLengths : public ::testing::TestWithParam<LengthCase>
{
};

TEST_P(SafeNameLengths, FitsTheLimitAtACharacterBoundary)
{
    const std::string& extension = GetParam().extension;
    const std::string safe =
        extension.empty() ? safeFolderName(GetParam().input) : safeFileName(GetParam().input, extension);
    EXPECT_EQ(safe, GetParam().expected);
    EXPECT_LE(safe.size(), kMaxComponentBytes);
}

const LengthCase kLengthCases[] = {
    {"AsciiFolderAtTheLimit", repeated("a", 255), "", repeated("a", 255)},
    {"AsciiFolderOneOver", repeated("a", 256), "", repeated("a", 255)},
    {"AsciiFileAtTheLimit", repeated("a", 251), ".txt", repeated("a", 251) + ".txt"},
    {"AsciiFileOneOver", repeated("a", 252), ".txt", repeated("a", 251) + ".txt"},
    {"KanjiFolder", repeated("漢", 86), "", repeated("漢", 85)},
    // 84 kanji and ".txt" make 256 bytes: one more goes.
    {"KanjiFile", repeated("漢", 86), ".txt", repeated("漢", 83) + ".txt"},
    // One ASCII letter in front moves every boundary by a byte.
    {"KanjiAfterALetter", "a" + repeated("漢", 85), "", "a" + repeated("漢", 84)},
    {"FourByteCharacters", repeated("𠮷", 64), "", repeated("𠮷", 63)},
    {"FourByteCharactersInAFile", repeated("𠮷", 63), ".txt", repeated("𠮷", 62) + ".txt"},
    // Colons count as the three bytes of their full-width form.
    {"ReplacedCharactersCountInFullWidth", repeated(":", 128), "", repeated("：", 85)},
    // The cut lays bare a dot and a space, which take their full-width forms
    // and no longer fit either.
    {"CutLaysBareTrailingDots", repeated("a", 253) + ". 漢", "", repeated("a", 253)},
    {"CutLaysBareATrailingDotThatFits", repeated("a", 251) + ".𠮷", "", repeated("a", 251) + "．"},
};

INSTANTIATE_TEST_SUITE_P(Lengths, SafeNameLengths, ::testing::ValuesIn(kLengthCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
