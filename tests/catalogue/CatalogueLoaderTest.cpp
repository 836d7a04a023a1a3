/*
 * Tests ReadCSV, which reads a catalogue CSV into a StringGrid of kCatalogueColumnCount columns
 * and returns how many records it loaded and how many lines were too short. ReadCSV keeps row 0 as
 * it is and puts one row per loaded record below it. Records come either from helpers that write
 * lines in the quoted form of the real file, or from a fixture slice of the real catalogue. The
 * tests cover how fields map to columns, the kana and romaji columns built from other fields,
 * quoting, skipping records by archive address, short lines, line ends and chunk sizes. They also
 * cover refusing a header that is not UTF-8 and leaving the grid untouched when the load throws.
 */
#include "catalogue/CatalogueLoader.h"

#include "TempFolder.h"
#include "catalogue/CatalogueColumns.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

using namespace yomikura;

namespace {

const std::filesystem::path kFixture = std::filesystem::path(YOMIKURA_FIXTURES) / "catalogue_slice.csv";
const std::string kBom = "\xEF\xBB\xBF";
// Field 45 holds the archive address, so a line needs at least 46 fields to load, as the
// short-line tests show.
constexpr int kRecordFieldCount = 55;

StringGrid catalogueWithCaptions()
{
    StringGrid grid(kCatalogueColumnCount);
    writeCaptions(grid);
    return grid;
}

// CSV quoting: each quote inside is doubled and the whole field is wrapped, so a"b becomes "a""b".
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}

// A record line as the library writes it: every field quoted. Fields not
// given are empty; the archive address defaults to a loadable one.
std::string recordLine(std::map<int, std::string> fields, int fieldCount = kRecordFieldCount)
{
    // try_emplace only fills field 45 when the caller left it out, so a caller's own address, even
    // an empty one, is kept.
    fields.try_emplace(45, "https://example.org/cards/1/files/1_ruby.zip");
    std::string line;
    for (int i = 0; i < fieldCount; ++i) {
        if (i > 0)
            line += ',';
        const auto found = fields.find(i);
        line += quoted(found == fields.end() ? std::string() : found->second);
    }
    return line;
}

std::string recordWithId(const std::string& id)
{
    return recordLine({{0, id}});
}

std::string catalogueText(const std::vector<std::string>& records)
{
    // A byte order mark and a two-field header, then CR LF line ends; the header line is never
    // loaded as a record.
    std::string text = kBom + "作品ID,作品名\r\n";
    for (const auto& record : records)
        text += record + "\r\n";
    return text;
}

std::vector<std::string> column(const StringGrid& grid, int col)
{
    std::vector<std::string> texts;
    // Starts at row 1, skipping the caption row.
    for (int row = 1; row < grid.rowCount(); ++row)
        texts.emplace_back(grid.cell(col, row));
    return texts;
}

std::array<std::string, kCatalogueColumnCount> rowTexts(const StringGrid& grid, int row)
{
    std::array<std::string, kCatalogueColumnCount> texts;
    for (int col = 0; col < kCatalogueColumnCount; ++col)
        texts[static_cast<std::size_t>(col)] = grid.cell(col, row);
    return texts;
}

struct Loaded
{
    // The default initializer gives each Loaded a fresh grid with captions in row 0.
    StringGrid grid = catalogueWithCaptions();
    CatalogueLoadResult result;
};

Loaded loadText(const std::string& text)
{
    TempFolder folder;
    Loaded loaded;
    // The folder is removed when loadText returns; by then ReadCSV has read the whole file.
    loaded.result = ReadCSV(folder.write("catalogue.csv", text), loaded.grid);
    return loaded;
}

void expectHeaderKept(const StringGrid& grid)
{
    for (int col = 0; col < kCatalogueColumnCount; ++col)
        EXPECT_EQ(grid.cell(col, 0), kCatalogueCaptions[static_cast<std::size_t>(col)]) << "column " << col;
}

// The slice of the real catalogue: 32 records, of which three have no
// archive address and one an http:// address.
TEST(ReadCSV, RealRecordsLoadInFileOrderWithoutTheSkippedOnes)
{
    StringGrid grid = catalogueWithCaptions();
    const CatalogueLoadResult result = ReadCSV(kFixture, grid);
    // 28 loaded records plus the caption row give 29 rows.
    EXPECT_EQ(result.count, 28);
    EXPECT_EQ(result.shortLines, 0);
    EXPECT_EQ(grid.rowCount(), 29);
    expectHeaderKept(grid);
    // The numbers appear in file order, so skipping a record neither leaves a gap nor reorders the
    // rest.
    EXPECT_THAT(column(grid, CatalogueColumn::No),
                ::testing::ElementsAre("060229", "053680", "060230", "054333", "046340", "046511", "057975",
                                       "057976", "046512", "046513", "057977", "057978", "058664", "058665",
                                       "058666", "046514", "050328", "056014", "047032", "045754", "000021",
                                       "043361", "000017", "000014", "060574", "056869", "056309", "056312"));
}

struct RealRowCase
{
    int row;
    std::array<std::string, kCatalogueColumnCount> cells;
};

void PrintTo(const RealRowCase& c, std::ostream* os)
{
    *os << "row " << c.row;
}

class ReadCSVRealRows : public ::testing::TestWithParam<RealRowCase>
{
};

TEST_P(ReadCSVRealRows, EveryColumnFilled)
{
    StringGrid grid = catalogueWithCaptions();
    ReadCSV(kFixture, grid);
    const auto& expected = GetParam().cells;
    const auto actual = rowTexts(grid, GetParam().row);
    for (int col = 0; col < kCatalogueColumnCount; ++col)
        EXPECT_EQ(actual[static_cast<std::size_t>(col)], expected[static_cast<std::size_t>(col)])
            << "column " << col << " " << kCatalogueCaptions[static_cast<std::size_t>(col)];
}

INSTANTIATE_TEST_SUITE_P(
    Fixture, ReadCSVRealRows,
    ::testing::Values(
        RealRowCase{21,
                    {"000021", "芥川竜之介", "浅草公園", "或シナリオ", "1999-02-01", "2014-09-17",
                     "ちくま文庫、筑摩書房", "https://www.aozora.gr.jp/cards/000879/files/21_ruby_1427.zip",
                     "あくたがわりゅうのすけ", "アクタガワリュウノスケ", "akutagawaryunosuke",
                     "あさくさこうえん", "アサクサコウエン", "asakusakouen", "あるシナリオ", "アルシナリオ",
                     "aru"}},
        RealRowCase{26,
                    {"056869", "谷崎潤一郎", "武州公秘話", "01 武州公秘話", "2016-10-30", "2016-09-09",
                     "中公文庫、中央公論社",
                     "https://www.aozora.gr.jp/cards/001383/files/56869_ruby_60005.zip",
                     "たにざきじゅんいちろう", "タニザキジュンイチロウ", "tanizakijun'ichiro",
                     "ぶしゅうこうひわ", "ブシュウコウヒワ", "bushiyuukouhiwa", "01 ぶしゅうこうひわ",
                     "01 ブシュウコウヒワ", "bushiyuukouhiwa"}},
        // Its original title (field 6) holds a comma inside quotes; the
        // fields after it keep their numbers.
        RealRowCase{4,
                    {"054333", "アークムフレデリック", "食品の混ぜ物処理および調理の毒物（1820）", "",
                     "2011-11-21", "2019-03-11", "",
                     "https://www.aozora.gr.jp/cards/001657/files/54333_ruby_67471.zip",
                     "アークムフレデリック", "アークムフレデリック", "accumfriedrich",
                     "しょくひんのまぜものしょりおよびちょうりのどくぶつ（せんはっぴゃくにじゅう）",
                     "ショクヒンノマゼモノショリオヨビチョウリノドクブツ（センハッピャクニジュウ）",
                     "shiyokuhinnomazemonoshiyorioyobichiyourinodokubutsusenhappiyakunijiyuu", "", "", ""}}),
    [](const auto& info) { return "row" + std::to_string(info.param.row); });

TEST(ReadCSV, FieldsMapToTheirColumns)
{
    std::map<int, std::string> fields;
    for (int i = 0; i < kRecordFieldCount; ++i)
        fields[i] = "f" + std::to_string(i);
    fields[0] = "000123";
    fields[2] = "かな";
    fields[5] = "ふく";
    fields[15] = "X";
    fields[16] = "Y";
    fields[17] = "な";
    fields[18] = "つめ";
    fields[21] = "ABC";
    fields[22] = "Def";
    fields[45] = "https://example.org/a.zip";
    const Loaded loaded = loadText(catalogueText({recordLine(fields)}));
    ASSERT_EQ(loaded.result.count, 1);
    // Each field holds a distinct text, so this row shows which field feeds each column. Column 1
    // joins fields 15 and 16 (X and Y give XY), column 8 joins 17 and 18, and column 9 is that in
    // katakana. Column 10 joins 21 and 22 and lowers them (ABC and Def give abcdef). Columns 11 to
    // 13 and 14 to 16 give the hiragana, katakana and romaji of fields 2 and 5.
    const std::array<std::string, kCatalogueColumnCount> expected = {
        "000123", "XY",     "f1",     "f4",   "f11",  "f12",  "f28",  "https://example.org/a.zip",
        "なつめ", "ナツメ", "abcdef", "かな", "カナ", "kana", "ふく", "フク",
        "fuku"};
    EXPECT_EQ(rowTexts(loaded.grid, 1), expected);
}

TEST(ReadCSV, AuthorRomajiLowersOnlyAsciiCapitals)
{
    // Only A to Z are lowered: É and Ü stay as they are, and the leading space of field 22 is kept
    // in the join, giving "Émile zola-Ü".
    const Loaded loaded = loadText(catalogueText({recordLine({{21, "ÉMILE"}, {22, " Zola-Ü"}})}));
    ASSERT_EQ(loaded.result.count, 1);
    EXPECT_EQ(loaded.grid.cell(CatalogueColumn::AuthorRomaji, 1), "Émile zola-Ü");
}

TEST(ReadCSV, QuotedTitleWithCommaAndDoubledQuotes)
{
    // A comma and doubled quotes inside the title must not shift the later fields; field 28 still
    // lands in Publisher.
    const Loaded loaded = loadText(catalogueText({recordLine({{1, "a,b \"c\""}, {28, "出版社"}})}));
    ASSERT_EQ(loaded.result.count, 1);
    EXPECT_EQ(loaded.grid.cell(CatalogueColumn::Title, 1), "a,b \"c\"");
    EXPECT_EQ(loaded.grid.cell(CatalogueColumn::Publisher, 1), "出版社");
}

TEST(ReadCSV, UnquotedFieldsAreTakenAsTheyStand)
{
    // An unquoted record in which every field but 0, 11 and 45 is " x "; the spaces are kept, so
    // nothing is trimmed.
    std::string line = "7";
    for (int i = 1; i < kRecordFieldCount; ++i)
        line += i == 45 ? ",https://example.org/u.zip" : i == 11 ? ",2024-01-02" : ", x ";
    const Loaded loaded = loadText(catalogueText({line}));
    ASSERT_EQ(loaded.result.count, 1);
    EXPECT_EQ(loaded.grid.cell(CatalogueColumn::No, 1), "7");
    EXPECT_EQ(loaded.grid.cell(CatalogueColumn::Published, 1), "2024-01-02");
    EXPECT_EQ(loaded.grid.cell(CatalogueColumn::Title, 1), " x ");
    EXPECT_EQ(loaded.grid.cell(CatalogueColumn::Url, 1), "https://example.org/u.zip");
}

struct UrlCase
{
    const char* name;
    std::string url;
    bool loaded;
};

void PrintTo(const UrlCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReadCSVArchiveUrl : public ::testing::TestWithParam<UrlCase>
{
};

TEST_P(ReadCSVArchiveUrl, DecidesWhetherTheRecordLoads)
{
    // The second record always loads, so the list of numbers shows whether the first one was
    // skipped.
    const Loaded loaded =
        loadText(catalogueText({recordLine({{0, "1"}, {45, GetParam().url}}), recordWithId("2")}));
    const std::vector<std::string> expectedIds =
        GetParam().loaded ? std::vector<std::string>{"1", "2"} : std::vector<std::string>{"2"};
    EXPECT_EQ(column(loaded.grid, CatalogueColumn::No), expectedIds);
    EXPECT_EQ(loaded.result.count, static_cast<int>(expectedIds.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadCSVArchiveUrl,
    ::testing::Values(UrlCase{"Https", "https://www.aozora.gr.jp/cards/1/files/1.zip", true},
                      UrlCase{"Http", "http://www.aozora.gr.jp/cards/1/files/1.zip", false},
                      UrlCase{"HttpInside", "https://example.org/?from=http://x", false},
                      UrlCase{"HttpCheckIsCaseSensitive", "HTTP://example.org/1.zip", true},
                      UrlCase{"Empty", "", false},
                      UrlCase{"CommaInsideQuotes", "https://example.org/a,b.zip", false},
                      UrlCase{"Space", " ", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadCSV, SkippedRecordsLeaveNoGap)
{
    const Loaded loaded =
        loadText(catalogueText({recordWithId("1"), recordLine({{0, "2"}, {45, ""}}),
                                recordLine({{0, "3"}, {45, "http://a/b.zip"}}), recordWithId("4")}));
    EXPECT_EQ(loaded.result.count, 2);
    EXPECT_EQ(loaded.grid.rowCount(), 3);
    EXPECT_THAT(column(loaded.grid, CatalogueColumn::No), ::testing::ElementsAre("1", "4"));
}

TEST(ReadCSV, HeaderLineIsNeverARecord)
{
    // The first line after the byte order mark is skipped even when it is a well-formed record.
    const Loaded loaded = loadText(kBom + recordWithId("header") + "\r\n" + recordWithId("1") + "\r\n");
    EXPECT_THAT(column(loaded.grid, CatalogueColumn::No), ::testing::ElementsAre("1"));
    expectHeaderKept(loaded.grid);
}

struct NoRecordCase
{
    const char* name;
    std::string text;
};

void PrintTo(const NoRecordCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReadCSVWithoutRecords : public ::testing::TestWithParam<NoRecordCase>
{
};

TEST_P(ReadCSVWithoutRecords, LeavesOnlyTheHeaderRow)
{
    const Loaded loaded = loadText(GetParam().text);
    EXPECT_EQ(loaded.result.count, 0);
    EXPECT_EQ(loaded.grid.rowCount(), 1);
    expectHeaderKept(loaded.grid);
}

// An empty file, a lone byte order mark, and a header with or without its line break all give a
// count of 0 and leave only row 0.
INSTANTIATE_TEST_SUITE_P(Files, ReadCSVWithoutRecords,
                         ::testing::Values(NoRecordCase{"EmptyFile", ""},
                                           NoRecordCase{"OnlyByteOrderMark", kBom},
                                           NoRecordCase{"HeaderOnly", kBom + "作品ID,作品名\r\n"},
                                           NoRecordCase{"HeaderWithoutLineBreak", kBom + "作品ID,作品名"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReadCSV, ShortLinesAreSkippedAndCountedWithoutEndingTheLoad)
{
    // The short lines are the empty one, the 45-field one that ends before the address, and the
    // four-field one: 3 in all. The 46-field record loads, so count is 3 as well.
    const Loaded loaded =
        loadText(catalogueText({recordWithId("1"), "", recordLine({{0, "2"}}, 45), "only,a,few,fields",
                                recordLine({{0, "3"}}, 46), recordWithId("4")}));
    EXPECT_EQ(loaded.result.shortLines, 3);
    EXPECT_EQ(loaded.result.count, 3);
    EXPECT_THAT(column(loaded.grid, CatalogueColumn::No), ::testing::ElementsAre("1", "3", "4"));
}

TEST(ReadCSV, LineWithTheAddressAsItsLastFieldLoads)
{
    // Field 45 ends the line; a trailing comma then adds an empty field 46.
    const Loaded loaded =
        loadText(catalogueText({recordLine({{0, "1"}}, 46), recordLine({{0, "2"}}, 46) + ","}));
    EXPECT_THAT(column(loaded.grid, CatalogueColumn::No), ::testing::ElementsAre("1", "2"));
}

// The grid shrinks to the new load, from 29 rows to 2, and cells the new record leaves empty are
// empty rather than kept from the fixture.
TEST(ReadCSV, SecondLoadReplacesEveryRowAndTrimsTheGrid)
{
    StringGrid grid = catalogueWithCaptions();
    ReadCSV(kFixture, grid);
    ASSERT_EQ(grid.rowCount(), 29);

    TempFolder folder;
    const auto smaller = folder.write("smaller.csv", catalogueText({recordLine({{0, "9"}, {1, "題"}})}));
    const CatalogueLoadResult result = ReadCSV(smaller, grid);
    EXPECT_EQ(result.count, 1);
    EXPECT_EQ(grid.rowCount(), 2);
    expectHeaderKept(grid);
    const std::array<std::string, kCatalogueColumnCount> expected = {
        "9", "", "題", "", "", "", "", "https://example.org/cards/1/files/1_ruby.zip", "", "",
        "",  "", "",   "", "", "", ""};
    EXPECT_EQ(rowTexts(grid, 1), expected);
}

TEST(ReadCSV, KeepsWhateverRowZeroHolds)
{
    // A three-row grid with its own texts in row 0: ReadCSV leaves row 0 as it was, empty cell
    // included, and drops the old row 2.
    StringGrid grid(kCatalogueColumnCount, 3);
    grid.setCell(0, 0, "番号");
    grid.setCell(16, 0, "last");
    grid.setCell(0, 2, "old");
    TempFolder folder;
    ReadCSV(folder.write("c.csv", catalogueText({recordWithId("1")})), grid);
    EXPECT_EQ(grid.cell(0, 0), "番号");
    EXPECT_EQ(grid.cell(16, 0), "last");
    EXPECT_EQ(grid.cell(1, 0), "");
    EXPECT_EQ(grid.rowCount(), 2);
}

TEST(ReadCSV, UnreadableFileThrowsAndLeavesTheGridUnchanged)
{
    StringGrid grid = catalogueWithCaptions();
    ReadCSV(kFixture, grid);
    const auto before = rowTexts(grid, 21);

    TempFolder folder;
    // Neither a missing file nor a directory can be read; both throw runtime_error before any row
    // changes.
    std::filesystem::create_directory(folder.path() / "folder.csv");
    for (const auto& unreadable : {folder.path() / "missing.csv", folder.path() / "folder.csv"}) {
        EXPECT_THROW(ReadCSV(unreadable, grid), std::runtime_error) << unreadable;
        EXPECT_EQ(grid.rowCount(), 29);
        EXPECT_EQ(rowTexts(grid, 21), before);
        expectHeaderKept(grid);
    }
}

TEST(ReadCSV, GridWithTooFewColumnsIsRejectedUnchanged)
{
    // kResultColumnCount columns are too few for a catalogue, so ReadCSV throws invalid_argument
    // and the existing row stays.
    StringGrid grid(kResultColumnCount, 2);
    grid.setCell(0, 1, "kept");
    EXPECT_THROW(ReadCSV(kFixture, grid), std::invalid_argument);
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.cell(0, 1), "kept");
}

// Lines and line breaks fall across chunk boundaries at every chunk size; the
// grid must come out the same as with the default chunks.
class ReadCSVChunkSize : public ::testing::TestWithParam<std::size_t>
{
};

TEST_P(ReadCSVChunkSize, GivesTheSameGrid)
{
    StringGrid reference = catalogueWithCaptions();
    ReadCSV(kFixture, reference);
    StringGrid chunked = catalogueWithCaptions();
    const CatalogueLoadResult result = ReadCSV(kFixture, chunked, GetParam());
    EXPECT_EQ(result.count, 28);
    ASSERT_EQ(chunked.rowCount(), reference.rowCount());
    for (int row = 0; row < reference.rowCount(); ++row)
        EXPECT_EQ(rowTexts(chunked, row), rowTexts(reference, row)) << "row " << row;
}

// Sizes 1 to 3 put chunk boundaries inside CR LF pairs and multi-byte characters; 1021 is prime,
// so the boundaries fall at a different place in each line.
INSTANTIATE_TEST_SUITE_P(Sizes, ReadCSVChunkSize, ::testing::Values(1, 2, 3, 13, 500, 1021, 4096));

TEST(ReadCSV, LineEndsOtherThanCrLf)
{
    // LF, a lone CR, and no line end after the last record; the header also ends with a lone CR.
    const std::string records = recordWithId("1") + "\n" + recordWithId("2") + "\r" + recordWithId("3");
    const Loaded loaded = loadText("header\r" + records);
    EXPECT_THAT(column(loaded.grid, CatalogueColumn::No), ::testing::ElementsAre("1", "2", "3"));
}

// A record line of 46 fields with the given work number, title and archive
// address, the rest filled in plainly.
std::string recordLine(const std::string& number, const std::string& title)
{
    // 46 unquoted fields, the fewest a record may have, with the archive address built from the
    // work number.
    std::vector<std::string> fields(46, "x");
    fields[0] = number;
    fields[1] = title;
    fields[45] = "https://www.aozora.gr.jp/cards/000001/files/" + number + "_ruby.zip";
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i)
        line += (i == 0 ? "" : ",") + fields[i];
    return line + "\r\n";
}

// The Shift_JIS edition of the catalogue: its header is Japanese and never
// valid UTF-8.
TEST(ReadCSV, AShiftJisCatalogueIsRefusedWithAMessageAndTheGridUnchanged)
{
    StringGrid grid = catalogueWithCaptions();
    ReadCSV(kFixture, grid);
    const auto before = rowTexts(grid, 3);

    TempFolder folder;
    const std::string shiftJisHeader =
        "\x8D\xEC\x95\x69\x49\x44,\x8D\xEC\x95\x69\x96\xBC\r\n"; // 作品ID,作品名
    const auto file = folder.write("sjis.csv", shiftJisHeader + recordLine("000001", "title"));
    // The message must equal kNotUtf8Message exactly, and the grid must keep the fixture's 29
    // rows.
    try {
        ReadCSV(file, grid);
        FAIL() << "a Shift_JIS catalogue loaded";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), kNotUtf8Message);
    }
    EXPECT_EQ(grid.rowCount(), 29);
    EXPECT_EQ(rowTexts(grid, 3), before);
}

// Bytes that are not UTF-8, or NUL, inside a record are the record's text:
// the load neither stops nor cuts the cell there.
TEST(ReadCSV, BadBytesInsideRecordsAreKeptAsText)
{
    // The length-taking constructor keeps the NUL, where a C string would end there.
    const std::string withNul = std::string("ti\0tle", 6);
    // This file has no byte order mark and a UTF-8 header, so the load goes on even though record
    // text is ill-formed.
    const Loaded loaded = loadText("作品ID,作品名\r\n" + recordLine("000001", "\xFF\xFE broken") +
                                   recordLine("000002", withNul) + recordLine("000003", "plain"));
    ASSERT_EQ(loaded.result.count, 3);
    EXPECT_EQ(loaded.grid.cell(CatalogueColumn::Title, 1), "\xFF\xFE broken");
    EXPECT_EQ(loaded.grid.cell(CatalogueColumn::Title, 2), withNul);
    EXPECT_EQ(loaded.grid.cell(CatalogueColumn::Title, 3), "plain");
}

} // namespace
