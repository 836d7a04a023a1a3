#include "search/KanjiVariants.h"

#include "base/Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

using namespace yomikura;

namespace {

char32_t only(std::string_view kanji)
{
    const std::u32string points = utf8::codePoints(kanji);
    EXPECT_EQ(points.size(), 1u) << kanji;
    return points.empty() ? 0 : points.front();
}

struct VariantCase
{
    std::string_view variant;
    std::string_view common;
};

void PrintTo(const VariantCase& c, std::ostream* os)
{
    *os << c.variant << " " << c.common;
}

class OldAndVariantForms : public ::testing::TestWithParam<VariantCase>
{
};

TEST_P(OldAndVariantForms, FoldToTheCommonForm)
{
    const VariantCase& c = GetParam();
    EXPECT_EQ(commonKanjiForm(only(c.variant)), only(c.common));
    EXPECT_EQ(commonKanjiForm(only(c.common)), only(c.common)) << "the common form is its own";
}

INSTANTIATE_TEST_SUITE_P(
    NamesAndTitles, OldAndVariantForms,
    ::testing::Values(VariantCase{"國", "国"}, VariantCase{"龍", "竜"}, VariantCase{"澤", "沢"},
                      VariantCase{"邊", "辺"}, VariantCase{"邉", "辺"}, VariantCase{"齋", "斎"},
                      VariantCase{"齊", "斉"}, VariantCase{"髙", "高"}, VariantCase{"濱", "浜"},
                      VariantCase{"廣", "広"}, VariantCase{"德", "徳"}, VariantCase{"眞", "真"},
                      VariantCase{"龜", "亀"}, VariantCase{"櫻", "桜"}, VariantCase{"藏", "蔵"},
                      VariantCase{"實", "実"}, VariantCase{"壽", "寿"}, VariantCase{"圓", "円"},
                      VariantCase{"黑", "黒"}, VariantCase{"嶋", "島"}, VariantCase{"學", "学"},
                      VariantCase{"體", "体"}, VariantCase{"藝", "芸"}, VariantCase{"辯", "弁"},
                      VariantCase{"辨", "弁"}, VariantCase{"瓣", "弁"}, VariantCase{"燈", "灯"}));

// Kanji that Japanese writes as distinct characters, though dictionaries
// link them as old variants of each other or Chinese simplifies one to the
// other: each must stay itself.
TEST(KanjiVariants, DistinctKanjiStayApart)
{
    for (const std::string_view kanji : {"坂", "阪", "埼", "崎", "歴", "暦", "斎", "斉", "葉", "叶", "後",
                                         "后", "乾", "幹", "干", "余", "芸", "台", "予", "欠", "弁", "灯"})
        EXPECT_EQ(commonKanjiForm(only(kanji)), only(kanji)) << kanji;
}

TEST(KanjiVariants, TheFirstGradesKanjiAreTheirOwnCommonForm)
{
    // The 80 kanji of the first school year, common forms all.
    const std::u32string firstGrade = utf8::codePoints(
        "一右雨円王音下火花貝学気九休玉金空月犬見五口校左三山子四糸字耳七車手十出女小上森人水正生青夕石赤千川"
        "先早草足村大男竹中虫町天田土二日入年白八百文木本名目立力林六");
    ASSERT_EQ(firstGrade.size(), 80u);
    for (const char32_t kanji : firstGrade)
        EXPECT_EQ(commonKanjiForm(kanji), kanji) << std::hex << static_cast<unsigned>(kanji);
}

TEST(KanjiVariants, OtherCharactersStay)
{
    for (const char32_t c : {U'a', U'あ', U'ア', U'々', U'〆', U'ｱ', char32_t{0}, char32_t{0x10FFFF}})
        EXPECT_EQ(commonKanjiForm(c), c);
}

// The search folds the catalogue and the reader's text once each, so a
// common form must be its own; and the catalogue's folded columns are sized
// on a fold never making a text longer.
TEST(KanjiVariants, AFoldedKanjiFoldsNoFurtherAndKeepsItsLength)
{
    int folding = 0;
    for (char32_t c = 0; c <= 0x323AF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const char32_t common = commonKanjiForm(c);
        if (common == c)
            continue;
        ++folding;
        ASSERT_EQ(commonKanjiForm(common), common) << std::hex << static_cast<unsigned>(c);
        ASSERT_LE(utf8::encodedLength(common), utf8::encodedLength(c))
            << std::hex << static_cast<unsigned>(c);
    }
    EXPECT_GT(folding, 1000) << "the table was made from the variant data";
}

} // namespace
