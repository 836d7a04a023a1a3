/*
 * Checks which catalogue columns an author or title search looks in, and with what folded text,
 * for input in each script. Each KeysCase runs through both authorSearchKeys and titleSearchKeys.
 * The results are compared as whole vectors, so the order of the keys is part of what is checked.
 * Author keys drop spaces, while title keys keep one ASCII space for each gap. Hiragana and
 * half-width katakana search the katakana reading columns. Latin searches the romaji columns and,
 * when it reads as romaji, the katakana columns as well.
 */
#include "search/SearchKeys.h"

#include "catalogue/CatalogueColumns.h"

#include <gtest/gtest.h>

#include <vector>

namespace yomikura {

// This is declared inside yomikura so that argument-dependent lookup finds it for
// yomikura::SearchKey, and a failing vector comparison then prints each key's column and text.
void PrintTo(const SearchKey& key, std::ostream* os)
{
    *os << "{" << key.column << ", \"" << key.text << "\"}";
}

} // namespace yomikura

using namespace yomikura;
using namespace yomikura::CatalogueColumn;

namespace {

using Keys = std::vector<SearchKey>;

struct KeysCase
{
    std::string_view text;
    // The keys authorSearchKeys must return, in order. An empty vector means the search looks
    // nowhere.
    Keys authorKeys;
    Keys titleKeys;
    std::string_view why;
};

void PrintTo(const KeysCase& c, std::ostream* os)
{
    *os << c.why;
}

class KeysByScript : public ::testing::TestWithParam<KeysCase>
{
};

TEST_P(KeysByScript, AuthorSearchLooksHere)
{
    EXPECT_EQ(authorSearchKeys(GetParam().text), GetParam().authorKeys) << GetParam().why;
}

TEST_P(KeysByScript, TitleSearchLooksHere)
{
    EXPECT_EQ(titleSearchKeys(GetParam().text), GetParam().titleKeys) << GetParam().why;
}

// Shin'ichi shows that the two paths differ. The romaji key is the romaji fold, which drops the
// apostrophe. The kana key is read from the text with the apostrophe, so n' gives ン and then イ
// rather than ニ. A lone apostrophe still gives title keys, but it folds the author name to
// nothing, so no author key is expected. Empty, blank or broken UTF-8 input gives no keys at all.
INSTANTIATE_TEST_SUITE_P(
    Scripts, KeysByScript,
    ::testing::Values(
        KeysCase{"芥川 竜之介",
                 {{Author, "芥川竜之介"}},
                 {{Title, "芥川 竜之介"}, {Subtitle, "芥川 竜之介"}},
                 "kanji: as written; names without spaces, titles with"},
        KeysCase{"　芥川　竜之介 ",
                 {{Author, "芥川竜之介"}},
                 {{Title, "芥川 竜之介"}, {Subtitle, "芥川 竜之介"}},
                 "trimmed at both ends, the inner ideographic space an ASCII one"},
        KeysCase{
            "１２", {{Author, "12"}}, {{Title, "12"}, {Subtitle, "12"}}, "full-width digits: as written"},
        KeysCase{"々", {{Author, "々"}}, {{Title, "々"}, {Subtitle, "々"}}, "unclassed: as written"},
        KeysCase{"あくたがわ",
                 {{AuthorKatakana, "アクタガワ"}},
                 {{TitleKatakana, "アクタガワ"}, {SubtitleKatakana, "アクタガワ"}},
                 "hiragana: katakana readings"},
        KeysCase{"ｱｸﾀｶﾞﾜ",
                 {{AuthorKatakana, "アクタガワ"}},
                 {{TitleKatakana, "アクタガワ"}, {SubtitleKatakana, "アクタガワ"}},
                 "half-width katakana: katakana readings"},
        KeysCase{"ー ヴィング",
                 {{AuthorKatakana, "ーヴィング"}},
                 {{TitleKatakana, "ーヴィング"}, {SubtitleKatakana, "ーヴィング"}},
                 "long vowel mark first: katakana; readings without spaces"},
        KeysCase{"AKUTAGAWA",
                 {{AuthorRomaji, "akutagawa"}, {AuthorKatakana, "アクタガワ"}},
                 {{Title, "akutagawa"},
                  {Subtitle, "akutagawa"},
                  {TitleRomaji, "akutagawa"},
                  {SubtitleRomaji, "akutagawa"},
                  {TitleKatakana, "アクタガワ"},
                  {SubtitleKatakana, "アクタガワ"}},
                 "Latin: romaji, as kana, and titles as written"},
        KeysCase{"ａｋｕｔａｇａｗａ",
                 {{AuthorRomaji, "akutagawa"}, {AuthorKatakana, "アクタガワ"}},
                 {{Title, "akutagawa"},
                  {Subtitle, "akutagawa"},
                  {TitleRomaji, "akutagawa"},
                  {SubtitleRomaji, "akutagawa"},
                  {TitleKatakana, "アクタガワ"},
                  {SubtitleKatakana, "アクタガワ"}},
                 "full-width Latin is Latin"},
        KeysCase{"Afterlife Now",
                 {{AuthorRomaji, "afterlifenow"}},
                 {{Title, "afterlife now"},
                  {Subtitle, "afterlife now"},
                  {TitleRomaji, "afterlifenow"},
                  {SubtitleRomaji, "afterlifenow"}},
                 "Latin that is not romaji: no kana key; spaces only as written"},
        KeysCase{"Shin'ichi",
                 {{AuthorRomaji, "shinichi"}, {AuthorKatakana, "シンイチ"}},
                 {{Title, "shin'ichi"},
                  {Subtitle, "shin'ichi"},
                  {TitleRomaji, "shinichi"},
                  {SubtitleRomaji, "shinichi"},
                  {TitleKatakana, "シンイチ"},
                  {SubtitleKatakana, "シンイチ"}},
                 "the apostrophe counts for the kana, not for the romaji"},
        KeysCase{"", {}, {}, "empty text"}, KeysCase{" 　 ", {}, {}, "spaces only"},
        KeysCase{"'", {}, {{Title, "'"}, {Subtitle, "'"}}, "an apostrophe alone: nothing left of a name"},
        KeysCase{"\xE8\x8A", {}, {}, "not UTF-8"}, KeysCase{"芥\xFF", {}, {}, "a broken byte after kanji"}));

} // namespace
