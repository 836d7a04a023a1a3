/*
 * Tests the author and title searches, which first list the rows an exact pass finds and then the
 * rows that only a forgiving match finds. The forgiving match folds the text for width, case,
 * spaces, kana script, romaji spelling, long vowels and kanji variants. The catalogue is the
 * shared test records plus nine made-up ones. Each parameterised case gives the Nos the exact pass
 * lists and the whole list. checkCase compares both, checks the order rules, and runs the
 * grid-filling search with and without a SearchIndex. Separate tests cover ordering among several
 * extras, an index built for another catalogue, result rows copied from catalogue cells, and
 * malformed UTF-8.
 */
#include "TestCatalogue.h"
#include "search/SearchIndex.h"
#include "search/WorkSearch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace yomikura;

using namespace TestCatalogue;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using Nos = std::vector<std::string>;

// Records shaped like the catalogue's, made up for these tests (their Nos
// start with 9), so that each way of typing has a work that only it finds.
// 銭形平次捕物控's subtitle is written with full-width digits; the last
// record's title and reading are those of a real Latin title, with its
// ideographic spaces. The catalogue writes 岸田国士 in the common form and
// 龍潭譚 in the old one, and leaves the long vowels out of 室生犀星's and
// 泉鏡花's romaji, as it does.
inline constexpr std::array<Record, 9> kMoreRecords = {{
    {"900001", "アーヴィングワシントン", "駅伝馬車", "", "2021-04-03", "2021-03-27", "新潮文庫、新潮社",
     "https://example.org/900001.zip", "アーヴィングワシントン", "irvingwashington", "えきでんばしゃ", ""},
    {"900002", "芥川竜之介", "闇中問答", "", "2000-01-01", "2000-01-01", "筑摩書房",
     "https://example.org/900002.zip", "あくたがわりゅうのすけ", "akutagawaryunosuke", "あんちゅうもんどう",
     ""},
    {"900003", "宮沢賢治", "銀河鉄道の夜", "", "2000-01-02", "2000-01-02", "新潮文庫、新潮社",
     "https://example.org/900003.zip", "みやざわけんじ", "miyazawakenji", "ぎんがてつどうのよる", ""},
    {"900004", "夏目漱石", "坊っちゃん", "", "2000-01-03", "2000-01-03", "岩波文庫、岩波書店",
     "https://example.org/900004.zip", "なつめそうせき", "natsumesoseki", "ぼっちゃん", ""},
    {"900005", "野村胡堂", "銭形平次捕物控", "０２１ 平次女難", "2000-01-04", "2000-01-04", "嶋中書店",
     "https://example.org/900005.zip", "のむらこどう", "nomurakodo", "ぜにがたへいじとりものひかえ",
     "０２１ へいじじょなん"},
    {"900006", "種田山頭火", "英語対訳版草木塔抄他／Fire on the Mountain", "", "2000-01-05", "2000-01-05",
     "大空社", "https://example.org/900006.zip", "たねださんとうか", "tanedasantoka",
     "えいごたいやくばんそうもくとうしょうほか／ファイア　オン　ザ　マウンテン", ""},
    {"900007", "岸田国士", "紙風船", "", "2000-01-06", "2000-01-06", "岩波文庫、岩波書店",
     "https://example.org/900007.zip", "きしだくにお", "kishidakunio", "かみふうせん", ""},
    {"900008", "室生犀星", "抒情小曲集", "", "2000-01-07", "2000-01-07", "講談社文芸文庫、講談社",
     "https://example.org/900008.zip", "むろうさいせい", "murosaisei", "じょじょうしょうきょくしゅう", ""},
    {"900009", "泉鏡花", "龍潭譚", "", "2000-01-08", "2000-01-08", "岩波文庫、岩波書店",
     "https://example.org/900009.zip", "いずみきょうか", "izumikyoka", "りゅうたんだん", ""},
}};

// The shared records come first, so the nine added rows are the last nine of the grid;
// ResultRowsAreCopiesOfTheCatalogueRows relies on that.
StringGrid forgivingCatalogue()
{
    std::vector<Record> records(kRecords.begin(), kRecords.end());
    records.insert(records.end(), kMoreRecords.begin(), kMoreRecords.end());
    return catalogueOf(records);
}

// What the order rules promise for any text: the exact pass's rows first and
// unchanged, then rows in catalogue order, each once, none of them listed by
// the exact pass.
void expectExactPassThenNewRowsInOrder(const std::vector<int>& exact, const std::vector<int>& all)
{
    // ASSERT rather than EXPECT: were all shorter than exact, the prefix comparison and the
    // extras' start iterator below would reach past all's end.
    ASSERT_GE(all.size(), exact.size());
    EXPECT_TRUE(std::equal(exact.begin(), exact.end(), all.begin())) << "the exact pass is not the prefix";
    const std::vector<int> extra(all.begin() + static_cast<std::ptrdiff_t>(exact.size()), all.end());
    // Sorted row numbers are catalogue order. is_sorted lets equal neighbours through, so
    // adjacent_find is what rules out a row repeated among the extras.
    EXPECT_TRUE(std::is_sorted(extra.begin(), extra.end()));
    EXPECT_EQ(std::adjacent_find(extra.begin(), extra.end()), extra.end()) << "a row twice among the extras";
    // The exact pass may list a row twice, once for a title hit and once for a subtitle hit, but
    // no extra may be one of its rows.
    for (const int row : extra)
        EXPECT_EQ(std::count(exact.begin(), exact.end(), row), 0)
            << "row " << row << " repeats the exact pass";
}

// Expectations are Nos rather than row numbers, and a No given twice means the row is listed
// twice.
struct ForgivingCase
{
    std::string_view text;
    Nos exact;    // what the exact pass alone lists
    Nos expected; // the whole list
    std::string_view why;
};

void PrintTo(const ForgivingCase& c, std::ostream* os)
{
    *os << c.why;
}

using Rows = std::vector<int> (*)(const StringGrid&, const SearchIndex&, std::string_view);
using ExactRows = std::vector<int> (*)(const StringGrid&, std::string_view);
using Search = int (*)(const StringGrid&, const SearchIndex&, std::string_view, StringGrid&);
using UnindexedSearch = int (*)(const StringGrid&, std::string_view, StringGrid&);

// Bundles the four entry points of one kind of search so that checkCase serves both authors and
// titles. The search and unindexedSearch members name the same overloaded function, told apart by
// the pointer type.
struct Kind
{
    Rows rows;
    ExactRows exactRows;
    Search search;
    UnindexedSearch unindexedSearch;
};

constexpr Kind kAuthorSearch{authorRows, exactAuthorRows, searchAuthors, searchAuthors};
constexpr Kind kTitleSearch{titleRows, exactTitleRows, searchTitles, searchTitles};

void checkCase(const Kind& kind, const ForgivingCase& c)
{
    // Each case builds its own catalogue and index.
    const StringGrid catalogue = forgivingCatalogue();
    const SearchIndex index(catalogue);

    const std::vector<int> exact = kind.exactRows(catalogue, c.text);
    const std::vector<int> all = kind.rows(catalogue, index, c.text);
    EXPECT_EQ(nosOf(catalogue, exact), c.exact) << c.why;
    EXPECT_EQ(nosOf(catalogue, all), c.expected) << c.why;
    expectExactPassThenNewRowsInOrder(exact, all);

    // The result grid, with the index and without one.
    StringGrid result = emptyResult();
    // The returned count equals the length of the whole list, so a row the exact pass lists twice
    // counts twice.
    EXPECT_EQ(kind.search(catalogue, index, c.text, result), static_cast<int>(c.expected.size()));
    EXPECT_EQ(listedNos(result), c.expected);
    // The search without an index must list the same Nos in the same order as the one with an
    // index.
    StringGrid unindexed = emptyResult();
    EXPECT_EQ(kind.unindexedSearch(catalogue, c.text, unindexed), static_cast<int>(c.expected.size()));
    EXPECT_EQ(listedNos(unindexed), c.expected) << "without an index";
}

class ForgivingAuthorSearch : public ::testing::TestWithParam<ForgivingCase>
{
};

TEST_P(ForgivingAuthorSearch, ListsTheExactPassThenWhatTheReaderMeant)
{
    checkCase(kAuthorSearch, GetParam());
}

// kAkutagawa holds rows under two author romaji spellings. 059016 and 059022 also match
// "akutagawas", and they drop out as soon as more of the given name is typed, which leaves
// kRyunosuke.
const Nos kAkutagawa = {"059016", "004872", "000015", "059022", "060574", "000021", "900002"};
const Nos kRyunosuke = {"004872", "000015", "060574", "000021", "900002"};
const Nos kIrving = {"060229", "900001"};
// A two-byte prefix shared by two different kanji finds the rows of both authors byte for byte.
const Nos kAkutagawaAndKyoka = {"059016", "004872", "000015", "059022",
                                "060574", "000021", "900002", "900009"};

// An empty exact list next to a full expected list means only the forgiving pass finds the rows.
// Equal lists mean the forgiving pass adds nothing.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, ForgivingAuthorSearch,
    ::testing::Values(
        ForgivingCase{"akutagawa", kAkutagawa, kAkutagawa, "romaji as the catalogue has it"},
        ForgivingCase{"AKUTAGAWA", {}, kAkutagawa, "capitals"},
        ForgivingCase{"Akutagawa", {}, kAkutagawa, "a capital first letter"},
        ForgivingCase{"ａｋｕｔａｇａｗａ", {}, kAkutagawa, "full-width romaji"},
        ForgivingCase{"ｱｸﾀｶﾞﾜ", {}, kAkutagawa, "half-width katakana"},
        ForgivingCase{"アクタガワ", kAkutagawa, kAkutagawa, "katakana as the catalogue has it"},
        ForgivingCase{" 芥川　", {}, kAkutagawa, "spaces at both ends"},
        ForgivingCase{"芥川 竜之介", {}, kRyunosuke, "a space between the names"},
        ForgivingCase{"芥川　竜之介", {}, kRyunosuke, "an ideographic space between the names"},
        ForgivingCase{"ryuunosuke", {}, kRyunosuke, "a long vowel the catalogue's romaji leaves out"},
        ForgivingCase{"Akutagawa Ryunosuke", {}, kRyunosuke, "family and given name in romaji"},
        ForgivingCase{"junichiro", {}, {"056869"}, "romaji without the catalogue's apostrophe"},
        ForgivingCase{"jun'ichiro", {"056869"}, {"056869"}, "romaji with it"},
        ForgivingCase{"Irving Washington", {}, kIrving, "a Latin name as written in the file"},
        ForgivingCase{"あーゔぃんぐ", {}, kIrving, "hiragana for a reading the catalogue has in katakana"},
        ForgivingCase{"ｹﾝｼﾞ", {}, {"900003"}, "half-width katakana with a voicing mark"},
        ForgivingCase{"kenzi", {}, {"900003"}, "kunrei zi"},
        ForgivingCase{"souseki", {}, {"900004"}, "a long vowel, as kana"},
        ForgivingCase{"natsumesoseki", {"900004"}, {"900004"}, "found by the exact pass: not repeated"},
        ForgivingCase{"natsume soseki", {}, {"900004"}, "a space between romaji names"},
        ForgivingCase{"夏目", {"900004"}, {"900004"}, "kanji"},
        ForgivingCase{"岸田國士", {}, {"900007"}, "an old form where the catalogue has the new one"},
        ForgivingCase{"岸田国士", {"900007"}, {"900007"}, "the form the catalogue has"},
        ForgivingCase{"芥川龍之介", {}, kRyunosuke, "龍 for the catalogue's 竜"},
        ForgivingCase{"龍之介", {}, kRyunosuke, "龍 at the start"},
        ForgivingCase{"ryūnosuke", {}, kRyunosuke, "Hepburn with a macron"},
        ForgivingCase{"RYŪNOSUKE", {}, kRyunosuke, "a capital macron"},
        ForgivingCase{"ryûnosuke", {}, kRyunosuke, "a circumflex"},
        ForgivingCase{"ryu\u0304nosuke", {}, kRyunosuke, "a combining macron"},
        ForgivingCase{"murou saisei", {}, {"900008"}, "a long vowel the catalogue's romaji leaves out"},
        ForgivingCase{"Izumi Kyōka", {}, {"900009"}, "a macron the catalogue's romaji leaves out"},
        ForgivingCase{"kyouka", {}, {"900009"}, "a doubled vowel, as kana too"},
        ForgivingCase{"Ōizumi", {}, {}, "a first letter with a macron is romaji: no such name"},
        ForgivingCase{"sōseki", {}, {"900004"}, "ō for the catalogue's o"},
        ForgivingCase{"aichikechi", {}, {}, "ei is not a long e"},
        ForgivingCase{"akutagawas",
                      {"059016", "059022"},
                      {"059016", "059022"},
                      "a trailing consonant: only the exact pass"},
        ForgivingCase{"", {}, {}, "empty text"}, ForgivingCase{" 　 ", {}, {}, "spaces only"},
        ForgivingCase{"作者名", {}, {}, "the header row is never listed"},
        ForgivingCase{"\xE8\x8A", kAkutagawaAndKyoka, kAkutagawaAndKyoka,
                      "not UTF-8: the start of 芥 and of 花, found by its bytes"},
        ForgivingCase{"Akutagawa\xFF", {}, {}, "not UTF-8 after romaji"}));

TEST(ForgivingAuthorSearch, ExtrasFollowTheExactPassInCatalogueOrder)
{
    // Row 2 has no romaji in the file, so only its reading finds it.
    const StringGrid catalogue =
        catalogueOf({{"1", "宮沢賢治", "", "", "", "", "", "", "みやざわけんじ", "miyazawakenji", "", ""},
                     {"2", "細田賢治", "", "", "", "", "", "", "ほそだけんじ", "", "", ""},
                     {"3", "賢治", "", "", "", "", "", "", "けんじ", "kenji", "", ""}});
    const SearchIndex index(catalogue);
    // Lower-case kenji matches rows 1 and 3 byte for byte in their romaji, so row 2, found only
    // through its reading, comes after them. Capitals defeat the exact pass, and all three then
    // come from the forgiving pass in catalogue order.
    EXPECT_EQ(nosOf(catalogue, authorRows(catalogue, index, "kenji")), (Nos{"1", "3", "2"}));
    EXPECT_EQ(nosOf(catalogue, authorRows(catalogue, index, "KENJI")), (Nos{"1", "2", "3"}));
}

class ForgivingTitleSearch : public ::testing::TestWithParam<ForgivingCase>
{
};

TEST_P(ForgivingTitleSearch, ListsTheExactPassThenWhatTheReaderMeant)
{
    checkCase(kTitleSearch, GetParam());
}

// The same kind of case for titles and subtitles: a row hit in both is listed twice by the exact
// pass, but only once as an extra.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, ForgivingTitleSearch,
    ::testing::Values(
        ForgivingCase{"basha", {}, {"900001"}, "Hepburn sha: 駅伝馬車 えきでんばしゃ"},
        ForgivingCase{"basya", {}, {"900001"}, "kunrei sya"},
        ForgivingCase{"BASHA", {}, {"900001"}, "capitals"},
        ForgivingCase{"chuumon", {}, {"900002"}, "Hepburn chu: 闇中問答 あんちゅうもんどう"},
        ForgivingCase{"tyuumon", {}, {"900002"}, "kunrei tyu"},
        ForgivingCase{"anchuu", {}, {"900002"}, "n before a consonant"},
        ForgivingCase{"annchuu", {}, {"900002"}, "nn before a consonant"},
        ForgivingCase{"chumon", {}, {"900002"}, "a long vowel typed short: 闇中問答 あんちゅうもんどう"},
        ForgivingCase{"ryutan", {}, {"900009"}, "typed short against HiraToRoma's riyuutandan"},
        ForgivingCase{"竜潭譚", {}, {"900009"}, "the new form where the catalogue has the old one"},
        ForgivingCase{"龍潭譚", {"900009"}, {"900009"}, "the form the catalogue has"},
        ForgivingCase{"tetsudou", {"900003"}, {"900003"}, "Hepburn tsu, as the catalogue spells it"},
        ForgivingCase{"tetudou", {}, {"900003"}, "kunrei tu"},
        ForgivingCase{"heiji",
                      {"900005", "900005"},
                      {"900005", "900005"},
                      "Hepburn ji, as the catalogue spells it, in title and subtitle"},
        ForgivingCase{"heizi", {}, {"900005"}, "kunrei zi: in both too, but an extra is listed once"},
        ForgivingCase{"botchan", {}, {"900004"}, "tch for っち: 坊っちゃん"},
        ForgivingCase{"bocchan", {}, {"900004"}, "cch for っち"},
        ForgivingCase{"bocchiyan", {"900004"}, {"900004"}, "the catalogue's own romaji"},
        ForgivingCase{"Afterlife", {}, {"060574"}, "a Latin title as written"},
        ForgivingCase{"ＡＦＴＥＲＬＩＦＥ", {}, {"060574"}, "full-width capitals"},
        ForgivingCase{"あふたー", {}, {"060574"}, "hiragana for a katakana reading"},
        ForgivingCase{"ｱﾌﾀｰ", {}, {"060574"}, "half-width katakana"},
        ForgivingCase{"fire on the mountain", {}, {"900006"}, "Latin words parted by spaces"},
        ForgivingCase{"ファイアオンザ", {}, {"900006"}, "a reading whose words the catalogue spaces"},
        ForgivingCase{"ﾌｧｲｱ ｵﾝ", {}, {"900006"}, "half-width, with a space"},
        ForgivingCase{"１", {"900005"}, {"900005", "056869"}, "full-width digit: then 01 武州公秘話"},
        ForgivingCase{"1", {"056869"}, {"056869", "900005"}, "ASCII digit: then ０２１ 平次女難"},
        ForgivingCase{
            "秘話", {"056869", "056869"}, {"056869", "056869"}, "listed twice by the exact pass only"},
        ForgivingCase{" 秘話 ", {}, {"056869"}, "trimmed: listed once"},
        ForgivingCase{"ひわ", {"056869", "056869"}, {"056869", "056869"}, "hiragana"},
        ForgivingCase{"", {}, {}, "empty text"}, ForgivingCase{"作品名", {}, {}, "the header row"},
        ForgivingCase{"\xFF", {}, {}, "not UTF-8"}));

TEST(ForgivingTitleSearch, ExtrasFollowTheExactTitleAndSubtitleMatchesInCatalogueOrder)
{
    const StringGrid catalogue = catalogueOf({
        {"1", "", "夜1", "", "", "", "", "", "", "", "", ""},        // only folded: extra
        {"2", "", "朝", "夜１", "", "", "", "", "", "", "", ""},     // subtitle, exact
        {"3", "", "夜１", "夜1", "", "", "", "", "", "", "", ""},    // title exact, subtitle folded
        {"4", "", "夜１夜", "夜１", "", "", "", "", "", "", "", ""}, // both exact: twice
        {"5", "", "昼", "夜1", "", "", "", "", "", "", "", ""},      // subtitle folded: extra
        {"6", "", "ＹＯＲＵ", "", "", "", "", "", "", "", "", ""},   // no match
    });
    const SearchIndex index(catalogue);
    // The exact pass lists title hits in catalogue order and then subtitle hits. Here that is rows
    // 3 and 4 by title, then rows 2 and 4 by subtitle.
    EXPECT_EQ(nosOf(catalogue, exactTitleRows(catalogue, "夜１")), (Nos{"3", "4", "2", "4"}));
    // Rows 1 and 5 match only once the full-width １ folds to 1, and they follow in catalogue
    // order. Row 3's folded subtitle hit adds nothing, because row 3 is already listed. ＹＯＲＵ never
    // matches a kanji key.
    EXPECT_EQ(nosOf(catalogue, titleRows(catalogue, index, "夜１")), (Nos{"3", "4", "2", "4", "1", "5"}));
}

TEST(ForgivingSearch, AnIndexThatDoesNotFitIsNotUsed)
{
    const StringGrid catalogue = forgivingCatalogue();
    // An index built from the smaller sample catalogue does not fit this one, and neither does a
    // default-constructed index. The searches must still find rows that only the forgiving pass
    // reaches.
    const SearchIndex stale(sampleCatalogue());
    ASSERT_FALSE(stale.fits(catalogue));
    StringGrid result = emptyResult();
    EXPECT_EQ(searchTitles(catalogue, stale, "basha", result), 1);
    EXPECT_THAT(listedNos(result), ElementsAre("900001"));
    // 7 is the length of kAkutagawa: capitals give no exact hit, so every row comes from the
    // forgiving pass.
    EXPECT_EQ(searchAuthors(catalogue, SearchIndex(), "AKUTAGAWA", result), 7);
}

TEST(ForgivingSearch, ResultRowsAreCopiesOfTheCatalogueRows)
{
    const StringGrid catalogue = forgivingCatalogue();
    StringGrid result = emptyResult();
    ASSERT_EQ(searchTitles(catalogue, SearchIndex(catalogue), "basha", result), 1);
    // The first added record, 900001, sits nine rows from the end.
    const int source = catalogue.rowCount() - static_cast<int>(kMoreRecords.size());
    ASSERT_EQ(catalogue.cell(CatalogueColumn::No, source), "900001");
    // Each of the first kResultColumnCount columns of the result row equals the same column of the
    // catalogue row.
    for (int col = 0; col < kResultColumnCount; ++col)
        EXPECT_EQ(result.cell(col, 1), catalogue.cell(col, source)) << col;
}

TEST(ForgivingSearch, BrokenTextNeverAddsRows)
{
    const StringGrid catalogue = forgivingCatalogue();
    const SearchIndex index(catalogue);
    // Stray continuation bytes stand inside many kana: the exact pass finds
    // them byte for byte, and the forgiving pass adds nothing to that.
    for (const std::string_view text :
         {"\x81", "\x82\xA2", "\xE3\x82", "\xEF\xBD", "ｱ\xEF\xBE", "\xC0\xAF"}) {
        // Comparing row numbers rather than Nos also checks that order and repeats are the same.
        EXPECT_EQ(authorRows(catalogue, index, text), exactAuthorRows(catalogue, text));
        EXPECT_EQ(titleRows(catalogue, index, text), exactTitleRows(catalogue, text));
    }
    EXPECT_THAT(exactTitleRows(catalogue, "\x81"), ::testing::Not(IsEmpty()))
        << "the case above means something";
}

} // namespace
