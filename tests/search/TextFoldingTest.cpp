/*
 * Checks the text folds that the search applies to catalogue cells and to the reader's text. Each
 * FoldCase gives one text with its expected form under WidthAndCase, Spaceless and
 * SpacelessKatakana. Every row is also checked to stay unchanged under a second fold, and to
 * append after existing text without touching that text. RomajiFolding covers SpacelessRomaji,
 * which respells long vowels and small ya, yu and yo so that different spellings of one reading
 * meet. TrimSpaces checks trimSpaces on its own.
 */
#include "search/TextFolding.h"

#include <gtest/gtest.h>

#include <string>

using namespace yomikura;

namespace {

// The forms are listed in the order of how much each fold removes. WidthAndCase maps full-width
// forms, half-width katakana, the ideographic space, old kanji and capitals. Spaceless also drops
// spaces and apostrophes, and SpacelessKatakana also turns hiragana into katakana.
struct FoldCase
{
    std::string_view text;
    std::string_view widthAndCase;
    std::string_view spaceless;
    std::string_view spacelessKatakana;
    std::string_view why;
};

void PrintTo(const FoldCase& c, std::ostream* os)
{
    *os << c.why;
}

class FoldingTable : public ::testing::TestWithParam<FoldCase>
{
};

TEST_P(FoldingTable, EachFoldGivesItsForm)
{
    const FoldCase& c = GetParam();
    EXPECT_EQ(folded(c.text, Folding::WidthAndCase), c.widthAndCase) << c.why;
    EXPECT_EQ(folded(c.text, Folding::Spaceless), c.spaceless) << c.why;
    EXPECT_EQ(folded(c.text, Folding::SpacelessKatakana), c.spacelessKatakana) << c.why;
}

// Folding twice changes nothing more: the search folds the catalogue and the
// reader's text once each, and both must land on the same form.
TEST_P(FoldingTable, FoldedTextIsAlreadyFolded)
{
    const FoldCase& c = GetParam();
    EXPECT_EQ(folded(c.widthAndCase, Folding::WidthAndCase), c.widthAndCase);
    EXPECT_EQ(folded(c.spaceless, Folding::Spaceless), c.spaceless);
    EXPECT_EQ(folded(c.spacelessKatakana, Folding::SpacelessKatakana), c.spacelessKatakana);
}

TEST_P(FoldingTable, AppendKeepsWhatIsThere)
{
    const FoldCase& c = GetParam();
    // No fold changes a kanji or a bar, so any change to this prefix could only come from
    // appendFolded rewriting text that was already in the string.
    std::string out = "前|";
    appendFolded(out, c.text, Folding::Spaceless);
    EXPECT_EQ(out, "前|" + std::string(c.spaceless));
}

// Only the ASCII space and the ideographic space count as spaces, so the tab row keeps its tab
// under every fold. The full-width apostrophe becomes ' under WidthAndCase, then vanishes under
// both spaceless folds, like the apostrophe in Jun'ichiro.
INSTANTIATE_TEST_SUITE_P(
    WidthCaseAndSpaces, FoldingTable,
    ::testing::Values(
        FoldCase{"", "", "", "", "empty text"},
        FoldCase{"芥川竜之介", "芥川竜之介", "芥川竜之介", "芥川竜之介", "kanji stay"},
        FoldCase{"AKUTAGAWA", "akutagawa", "akutagawa", "akutagawa", "capitals become small letters"},
        FoldCase{"Akutagawa", "akutagawa", "akutagawa", "akutagawa", "a capital first letter"},
        FoldCase{"ａｋｕｔａｇａｗａ", "akutagawa", "akutagawa", "akutagawa", "full-width small letters"},
        FoldCase{"ＡＫＵＴＡＧＡＷＡ", "akutagawa", "akutagawa", "akutagawa", "full-width capitals"},
        FoldCase{"第１２３夜", "第123夜", "第123夜", "第123夜", "full-width digits"},
        FoldCase{"！（1820）～", "!(1820)~", "!(1820)~", "!(1820)~", "full-width punctuation, both ends"},
        FoldCase{"＇＂＠［｀｛", "'\"@[`{", "\"@[`{", "\"@[`{", "full-width forms next to the letters"},
        FoldCase{"@[`{", "@[`{", "@[`{", "@[`{", "ASCII just outside the capitals stays"},
        FoldCase{"芥川 竜之介", "芥川 竜之介", "芥川竜之介", "芥川竜之介", "ASCII space"},
        FoldCase{"芥川　竜之介", "芥川 竜之介", "芥川竜之介", "芥川竜之介", "ideographic space"},
        FoldCase{"Fire on　the Mountain", "fire on the mountain", "fireonthemountain", "fireonthemountain",
                 "Latin words parted by both spaces"},
        FoldCase{"Jun'ichiro", "jun'ichiro", "junichiro", "junichiro", "apostrophe"},
        FoldCase{"a\tb", "a\tb", "a\tb", "a\tb", "a tab is not a space here"}));

// A half-width voicing or semi-voicing mark merges with the kana before it into one precomposed
// katakana where one exists, so ｶﾞ gives ガ. Otherwise, or when no kana comes before it, the mark
// becomes a combining mark. A mark that is already combining is left unmerged. Hiragana changes
// only under SpacelessKatakana.
INSTANTIATE_TEST_SUITE_P(
    Kana, FoldingTable,
    ::testing::Values(
        FoldCase{"ｱｸﾀｶﾞﾜ", "アクタガワ", "アクタガワ", "アクタガワ", "half-width katakana, voiced"},
        FoldCase{"ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ", "パピプペポ", "パピプペポ", "パピプペポ", "semi-voiced"},
        FoldCase{"ｶﾞｷﾞｸﾞｹﾞｺﾞｻﾞｼﾞｽﾞｾﾞｿﾞﾀﾞﾁﾞﾂﾞﾃﾞﾄﾞﾊﾞﾋﾞﾌﾞﾍﾞﾎﾞ", "ガギグゲゴザジズゼゾダヂヅデドバビブベボ",
                 "ガギグゲゴザジズゼゾダヂヅデドバビブベボ", "ガギグゲゴザジズゼゾダヂヅデドバビブベボ",
                 "every kana that takes the voicing mark"},
        FoldCase{"ｳﾞｧｲｵﾘﾝ", "ヴァイオリン", "ヴァイオリン", "ヴァイオリン", "ｳﾞ is ヴ"},
        FoldCase{"ﾜﾞｦﾞ", "ヷヺ", "ヷヺ", "ヷヺ", "ﾜﾞ and ｦﾞ"},
        FoldCase{"ﾏﾞｱﾟ", "マ\u3099ア\u309A", "マ\u3099ア\u309A", "マ\u3099ア\u309A",
                 "a mark that joins nothing stays as a combining mark"},
        FoldCase{"ﾞﾟ", "\u3099\u309A", "\u3099\u309A", "\u3099\u309A", "marks with no kana before them"},
        FoldCase{"｡｢｣､･ｦｧｯｰﾝ", "。「」、・ヲァッーン", "。「」、・ヲァッーン", "。「」、・ヲァッーン",
                 "punctuation, small kana and the first and last kana of the block"},
        FoldCase{"あくたがわ", "あくたがわ", "あくたがわ", "アクタガワ", "hiragana, as katakana in readings"},
        FoldCase{"ぁゔゖ", "ぁゔゖ", "ぁゔゖ", "ァヴヶ", "first and last hiragana with a katakana"},
        FoldCase{"ゝゞ゛ー", "ゝゞ゛ー", "ゝゞ゛ー", "ゝゞ゛ー", "iteration and voicing marks stay"},
        FoldCase{"アフターライフ", "アフターライフ", "アフターライフ", "アフターライフ", "katakana stays"},
        FoldCase{"ファイア　オン", "ファイア オン", "ファイアオン", "ファイアオン", "a reading with a space"},
        FoldCase{"ｶ\u3099", "カ\u3099", "カ\u3099", "カ\u3099", "a combining mark is not joined"}));

// A cut-short or stray sequence is copied unchanged and folding resumes at the next byte. So the
// capital after a lone lead byte is still lowered, and Spaceless still drops the space after the
// stray bytes. The NUL row builds its views with explicit lengths so that the NUL counts as an
// ordinary byte.
INSTANTIATE_TEST_SUITE_P(
    BrokenText, FoldingTable,
    ::testing::Values(
        FoldCase{"\xEF\xBC", "\xEF\xBC", "\xEF\xBC", "\xEF\xBC", "a full-width form cut short"},
        FoldCase{"\xE3\x80", "\xE3\x80", "\xE3\x80", "\xE3\x80", "an ideographic space cut short"},
        FoldCase{"\xEF\xBC\xA1", "a", "a", "a", "Ａ whole"},
        FoldCase{"\xEF"
                 "A\xEF\xBC",
                 "\xEF"
                 "a\xEF\xBC",
                 "\xEF"
                 "a\xEF\xBC",
                 "\xEF"
                 "a\xEF\xBC",
                 "a lead byte before a capital: the capital is still folded"},
        FoldCase{"\x81\x82 ", "\x81\x82 ", "\x81\x82", "\x81\x82", "stray continuation bytes"},
        FoldCase{"ｶ\xEF\xBE", "カ\xEF\xBE", "カ\xEF\xBE", "カ\xEF\xBE", "a voicing mark cut short"},
        FoldCase{std::string_view("A\0B", 3), std::string_view("a\0b", 3), std::string_view("a\0b", 3),
                 std::string_view("a\0b", 3), "a NUL byte stays"}));

// Old and variant kanji map to their common forms under all three folds. A kanji with no mapping,
// or one cut short, stays as it is, and marked Latin vowels are left untouched here.
INSTANTIATE_TEST_SUITE_P(
    OldAndVariantKanji, FoldingTable,
    ::testing::Values(FoldCase{"岸田國士", "岸田国士", "岸田国士", "岸田国士", "國 is 国"},
                      FoldCase{"芥川龍之介", "芥川竜之介", "芥川竜之介", "芥川竜之介", "龍 is 竜"},
                      FoldCase{"渡邊 渡邉", "渡辺 渡辺", "渡辺渡辺", "渡辺渡辺", "邊 and 邉 are 辺"},
                      FoldCase{"齋藤 髙橋 濱田", "斎藤 高橋 浜田", "斎藤高橋浜田", "斎藤高橋浜田",
                               "name kanji"},
                      FoldCase{"𠀋", "𠀋", "𠀋", "𠀋", "a kanji beyond U+FFFF with no common form stays"},
                      FoldCase{"\xE4\xB8", "\xE4\xB8", "\xE4\xB8", "\xE4\xB8", "a kanji cut short"},
                      FoldCase{"\xF0\xA0\x80", "\xF0\xA0\x80", "\xF0\xA0\x80", "\xF0\xA0\x80",
                               "a four-byte kanji cut short"},
                      FoldCase{"ō", "ō", "ō", "ō", "marked vowels are left to the romaji fold"}));

struct RomajiCase
{
    std::string_view text;
    std::string_view folded;
};

void PrintTo(const RomajiCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class RomajiFolding : public ::testing::TestWithParam<RomajiCase>
{
};

TEST_P(RomajiFolding, SpellsEachReadingOneWay)
{
    const RomajiCase& c = GetParam();
    EXPECT_EQ(folded(c.text, Folding::SpacelessRomaji), c.folded);
    EXPECT_EQ(folded(c.folded, Folding::SpacelessRomaji), c.folded) << "folding twice";
    // The prefix kiyo| would itself fold to kyo, so this check shows that SpacelessRomaji respells
    // only the text it appends.
    std::string out = "kiyo|";
    appendFolded(out, c.text, Folding::SpacelessRomaji);
    EXPECT_EQ(out, "kiyo|" + std::string(c.folded)) << "only what it appends is respelled";
}

// Long vowels are spelled short however they are typed: as a doubled vowel, as ou, with a macron
// or circumflex, with a combining macron, or with a hyphen. Traced, Akutagawa Ryūnosuke is
// lowered, loses its space, and ū becomes u, giving akutagawaryunosuke. ei stays, as sensei shows,
// while ii shortens, so keiichi gives keichi.
INSTANTIATE_TEST_SUITE_P(
    LongVowelsAndMarks, RomajiFolding,
    ::testing::Values(
        RomajiCase{"ryunosuke", "ryunosuke"}, RomajiCase{"ryuunosuke", "ryunosuke"},
        RomajiCase{"ryūnosuke", "ryunosuke"}, RomajiCase{"RYŪNOSUKE", "ryunosuke"},
        RomajiCase{"ryûnosuke", "ryunosuke"}, RomajiCase{"ryu\u0304nosuke", "ryunosuke"},
        RomajiCase{"riyuunosuke", "ryunosuke"}, RomajiCase{"Akutagawa Ryūnosuke", "akutagawaryunosuke"},
        RomajiCase{"souseki", "soseki"}, RomajiCase{"Sōseki", "soseki"}, RomajiCase{"Sôseki", "soseki"},
        RomajiCase{"murou saisei", "murosaisei"}, RomajiCase{"Ōoka", "oka"}, RomajiCase{"ooka", "oka"},
        RomajiCase{"ā ī ū ē ō", "aiueo"}, RomajiCase{"Â Î Û Ê Ô", "aiueo"}, RomajiCase{"Ā Ī Ū Ē Ō", "aiueo"},
        RomajiCase{"ra-men", "ramen"}, RomajiCase{"keiichi", "keichi"}, RomajiCase{"sensei", "sensei"}));

// An i spelled out between a consonant and ya, yu or yo merges into the contraction. toukiyou
// loses ou twice and kiyo becomes kyo, giving tokyo. After a vowel the i stays, as iya and kaiyou
// show. A stray byte after a marked vowel is kept.
INSTANTIATE_TEST_SUITE_P(SmallYaYuYo, RomajiFolding,
                         ::testing::Values(RomajiCase{"toukiyou", "tokyo"}, RomajiCase{"tokyo", "tokyo"},
                                           RomajiCase{"shiyounen", "shonen"}, RomajiCase{"shounen", "shonen"},
                                           RomajiCase{"chiyuumon", "chumon"},
                                           RomajiCase{"jiyunichirou", "junichiro"},
                                           RomajiCase{"jun'ichirō", "junichiro"}, RomajiCase{"riiyo", "ryo"},
                                           RomajiCase{"iya", "iya"}, RomajiCase{"kaiyou", "kaiyo"},
                                           RomajiCase{"niya", "nya"}, RomajiCase{"ā\xC5", "a\xC5"}));

struct TrimCase
{
    std::string_view text;
    std::string_view trimmed;
};

void PrintTo(const TrimCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class TrimSpaces : public ::testing::TestWithParam<TrimCase>
{
};

// Only ASCII and ideographic spaces at the two ends are removed. Inner spaces keep their own form,
// tab and newline do not count as spaces, and a cut-short sequence is kept once the leading space
// before it is dropped.
TEST_P(TrimSpaces, DropsSpacesAtBothEndsOnly)
{
    EXPECT_EQ(trimSpaces(GetParam().text), GetParam().trimmed);
}

INSTANTIATE_TEST_SUITE_P(Spaces, TrimSpaces,
                         ::testing::Values(TrimCase{"", ""}, TrimCase{" ", ""}, TrimCase{"　", ""},
                                           TrimCase{" 　 　", ""}, TrimCase{" 芥川 ", "芥川"},
                                           TrimCase{"　芥川　", "芥川"}, TrimCase{" 　芥川　 ", "芥川"},
                                           TrimCase{"芥川 竜之介", "芥川 竜之介"},
                                           TrimCase{"芥川　竜之介", "芥川　竜之介"},
                                           TrimCase{"\t芥川\n", "\t芥川\n"}, TrimCase{"\xE3\x80", "\xE3\x80"},
                                           TrimCase{" \xE3\x80", "\xE3\x80"}));

} // namespace
