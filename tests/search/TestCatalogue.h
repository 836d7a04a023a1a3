/*
 * Builds StringGrid catalogues for the search tests from a fixed table of records. catalogueOf
 * writes the caption row first and then appends one row per Record, so row 0 holds captions and
 * record i of its input lands in row i + 1. nosOf and listedNos read the No column back, so that
 * search results can be compared by catalogue number. emptyResult gives a result grid that holds
 * only its caption row.
 */
#pragma once

#include "catalogue/CatalogueColumns.h"
#include "catalogue/Readings.h"
#include "grid/StringGrid.h"

#include <array>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Small catalogue grids for the search tests, filled the way the catalogue
// load fills them: the katakana and title/subtitle romaji columns are worked
// out from the kana readings, the author romaji is given lower-cased.
namespace TestCatalogue {

using namespace yomikura;

// One catalogue line as the file gives it. The katakana and romaji columns derived from it are not
// stored here; appendRecord works them out.
struct Record
{
    std::string_view no;
    std::string_view author;
    std::string_view title;
    std::string_view subtitle;
    std::string_view published;
    std::string_view updated;
    std::string_view publisher;
    std::string_view url;
    std::string_view authorKana;
    // This is given already lower-cased and in file form, apostrophe included; the search index
    // folds it later.
    std::string_view authorRomaji;
    std::string_view titleKana;
    std::string_view subtitleKana;
};

// Records of the Aozora Bunko catalogue (青空文庫, CC BY), as the catalogue
// file gives them. 幽霊花婿 stands before 武州公秘話 so that the order of a
// title search shows its two passes.
inline constexpr std::array<Record, 10> kRecords = {{
    {"059016", "芥川紗織", "現代作家は古典をどうみるか", "アンケート", "2018-05-24", "2018-04-26", "現代社",
     "https://www.aozora.gr.jp/cards/001990/files/59016_txt_64577.zip", "あくたがわさおり", "akutagawasaori",
     "げんだいさっかはこてんをどうみるか", "アンケート"},
    {"004872", "芥川竜之介", "愛読書の印象", "", "2006-03-27", "2014-09-18", "岩波書店",
     "https://www.aozora.gr.jp/cards/000879/files/4872_ruby_20864.zip", "あくたがわりゅうのすけ",
     "akutagawaryunosuke", "あいどくしょのいんしょう", ""},
    {"000015", "芥川竜之介", "アグニの神", "", "1998-12-11", "2014-09-17", "筑摩書房",
     "https://www.aozora.gr.jp/cards/000879/files/15_ruby_904.zip", "あくたがわりゅうのすけ",
     "akutagawaryunosuke", "アグニのかみ", ""},
    {"059022", "芥川紗織", "民芸品の部屋で", "我々はメキシコ美術をこうみる", "2018-05-24", "2018-04-26",
     "横須賀美術館、一宮市三岸節子記念美術館",
     "https://www.aozora.gr.jp/cards/001990/files/59022_txt_64578.zip", "あくたがわさおり", "akutagawasaori",
     "みんげいひんのへやで", "われわれはメキシコびじゅつをこうみる"},
    {"060229", "アーヴィングワシントン", "幽霊花婿", "ある旅人の話", "2021-04-03", "2021-03-27",
     "新潮文庫、新潮社", "https://www.aozora.gr.jp/cards/001257/files/60229_ruby_72965.zip",
     "アーヴィングワシントン", "irvingwashington", "ゆうれいはなむこ", "あるたびびとのはなし"},
    {"046340", "愛知敬一", "ファラデーの伝", "電気学の泰斗", "2006-12-24", "2015-04-05", "岩波書店",
     "https://www.aozora.gr.jp/cards/001234/files/46340_ruby_24806.zip", "あいちけいいち", "aichikeiichi",
     "ファラデーのでん", "でんきがくのたいと"},
    {"056869", "谷崎潤一郎", "武州公秘話", "01 武州公秘話", "2016-10-30", "2016-09-09",
     "中公文庫、中央公論社", "https://www.aozora.gr.jp/cards/001383/files/56869_ruby_60005.zip",
     "たにざきじゅんいちろう", "tanizakijun'ichiro", "ぶしゅうこうひわ", "01 ぶしゅうこうひわ"},
    {"060574", "芥川竜之介", "Afterlife", "英訳「後世」", "2020-07-24", "2020-07-27", "",
     "https://www.aozora.gr.jp/cards/000879/files/60574_txt_71363.zip", "あくたがわりゅうのすけ",
     "akutagawaryunosuke", "アフターライフ", "えいやく「こうせい」"},
    {"057977", "会津八一", "趣味の向上", "――青年学生のために――", "2017-11-21", "2017-10-25", "中央公論社",
     "https://www.aozora.gr.jp/cards/001245/files/57977_txt_63037.zip", "あいづやいち", "aizuyaichi",
     "しゅみのこうじょう", "――せいねんがくせいのために――"},
    {"000021", "芥川竜之介", "浅草公園", "或シナリオ", "1999-02-01", "2014-09-17", "ちくま文庫、筑摩書房",
     "https://www.aozora.gr.jp/cards/000879/files/21_ruby_1427.zip", "あくたがわりゅうのすけ",
     "akutagawaryunosuke", "あさくさこうえん", "あるシナリオ"},
}};

// Fills every catalogue column of a new row. The katakana columns come from HiraToKata of each
// kana reading, and the title and subtitle romaji come from HiraToRoma. The author romaji is
// copied as given.
inline void appendRecord(StringGrid& catalogue, const Record& r)
{
    using namespace CatalogueColumn;
    // appendRow returns the index of the row it added, and the lambda below captures that index
    // and the grid by reference for each setCell.
    const int row = catalogue.appendRow();
    const auto set = [&](int col, std::string_view text) { catalogue.setCell(col, row, text); };
    set(No, r.no);
    set(Author, r.author);
    set(Title, r.title);
    set(Subtitle, r.subtitle);
    set(Published, r.published);
    set(Updated, r.updated);
    set(Publisher, r.publisher);
    set(Url, r.url);
    set(AuthorKana, r.authorKana);
    set(AuthorKatakana, HiraToKata(r.authorKana));
    set(AuthorRomaji, r.authorRomaji);
    set(TitleKana, r.titleKana);
    set(TitleKatakana, HiraToKata(r.titleKana));
    set(TitleRomaji, HiraToRoma(r.titleKana));
    set(SubtitleKana, r.subtitleKana);
    set(SubtitleKatakana, HiraToKata(r.subtitleKana));
    set(SubtitleRomaji, HiraToRoma(r.subtitleKana));
}

inline StringGrid catalogueOf(std::span<const Record> records)
{
    // Captions go in first, so data rows start at 1, where listedNos begins reading.
    StringGrid catalogue(kCatalogueColumnCount);
    writeCaptions(catalogue);
    for (const Record& r : records)
        appendRecord(catalogue, r);
    return catalogue;
}

inline StringGrid catalogueOf(std::initializer_list<Record> records)
{
    // This overload lets a test write catalogueOf({kRecords[0]}). The braced list's array lives
    // until the end of the full call, so the span stays valid while the grid is built.
    return catalogueOf(std::span<const Record>(records.begin(), records.size()));
}

inline StringGrid sampleCatalogue()
{
    // All ten records, in rows 1 to 10.
    return catalogueOf(kRecords);
}

inline StringGrid emptyResult()
{
    // The grid is sized by the result's column count, not the catalogue's, and holds only the
    // caption row.
    StringGrid result(kResultColumnCount);
    writeCaptions(result);
    return result;
}

// Column 0 (No) of these catalogue rows, in order.
inline std::vector<std::string> nosOf(const StringGrid& catalogue, const std::vector<int>& rows)
{
    // Row indices are used as they are, so passing 0 would give the caption of the No column
    // rather than a record.
    std::vector<std::string> nos;
    for (const int row : rows)
        nos.emplace_back(catalogue.cell(CatalogueColumn::No, row));
    return nos;
}

// Column 0 (No) of the result's data rows, in order.
inline std::vector<std::string> listedNos(const StringGrid& result)
{
    std::vector<std::string> nos;
    for (int row = 1; row < result.rowCount(); ++row)
        nos.emplace_back(result.cell(CatalogueColumn::No, row));
    return nos;
}

} // namespace TestCatalogue
