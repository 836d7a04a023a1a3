/*
 * Tests the listing of recent works. recentCutOff gives the day 365 days before today.
 * parseCatalogueDate reads only strict YYYY-MM-DD text that names a real calendar day.
 * listRecentWorks fills a result grid with every catalogue row whose date in the chosen column
 * parses and falls on or after the cut-off, and returns how many rows it listed. The cases check
 * that rows keep catalogue order, that missing or invalid dates are skipped, that dates later than
 * today are kept, and that each call replaces the previous list. localToday is checked against the
 * system clock.
 */
#include "search/RecentWorks.h"

#include "TestCatalogue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace yomikura;

using namespace TestCatalogue;
using namespace std::chrono_literals;
using std::chrono::year_month_day;
using ::testing::ElementsAre;

namespace {

// Builds the date with chrono's / operators. A day that does not exist is still built, but it is
// not ok().
constexpr year_month_day ymd(int y, unsigned m, unsigned d)
{
    return std::chrono::year{y} / std::chrono::month{m} / std::chrono::day{d};
}

struct CutOffCase
{
    year_month_day today;
    year_month_day cutOff;
};

// Labels a case by its today date, written without zero padding.
void PrintTo(const CutOffCase& c, std::ostream* os)
{
    *os << static_cast<int>(c.today.year()) << "-" << static_cast<unsigned>(c.today.month()) << "-"
        << static_cast<unsigned>(c.today.day());
}

class RecentCutOff : public ::testing::TestWithParam<CutOffCase>
{
};

// The span is 365 days, not one calendar year. When it holds a leap day, the cut-off lands one day
// after the same date a year back; from the last day of a leap year it lands on the first day of
// that same year.
TEST_P(RecentCutOff, IsThreeHundredSixtyFiveDaysBack)
{
    EXPECT_EQ(recentCutOff(GetParam().today), GetParam().cutOff);
}

INSTANTIATE_TEST_SUITE_P(
    Dates, RecentCutOff,
    ::testing::Values(CutOffCase{ymd(2024, 3, 1), ymd(2023, 3, 2)},   // the span holds 29 February 2024
                      CutOffCase{ymd(2024, 12, 31), ymd(2024, 1, 1)}, // a leap year is 366 days
                      CutOffCase{ymd(2024, 2, 29), ymd(2023, 3, 1)},  // from the leap day itself
                      CutOffCase{ymd(2025, 3, 1), ymd(2024, 3, 1)},   // the span starts just after it
                      CutOffCase{ymd(2023, 6, 15), ymd(2022, 6, 15)}, // no leap day: one calendar year
                      CutOffCase{ymd(2000, 1, 1), ymd(1999, 1, 1)},   // across the year's end
                      CutOffCase{ymd(2001, 1, 1), ymd(2000, 1, 2)})); // 2000 was a leap year

struct DateTextCase
{
    std::string_view text;
    // nullopt for any text that is not a valid date.
    std::optional<year_month_day> date;
};

void PrintTo(const DateTextCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class CatalogueDate : public ::testing::TestWithParam<DateTextCase>
{
};

TEST_P(CatalogueDate, ReadsOnlyValidYearMonthDay)
{
    EXPECT_EQ(parseCatalogueDate(GetParam().text), GetParam().date);
}

// A date must be exactly four digits, a hyphen, two digits, a hyphen and two digits, with no sign,
// space, other separator or full-width digit. February 29 is accepted only in leap years, so among
// century years only those divisible by 400 have it.
INSTANTIATE_TEST_SUITE_P(
    Texts, CatalogueDate,
    ::testing::Values(DateTextCase{"2018-05-24", ymd(2018, 5, 24)},
                      DateTextCase{"2024-02-29", ymd(2024, 2, 29)},
                      DateTextCase{"2000-02-29", ymd(2000, 2, 29)},
                      DateTextCase{"1998-12-31", ymd(1998, 12, 31)}, DateTextCase{"2023-02-29", std::nullopt},
                      DateTextCase{"1900-02-29", std::nullopt}, DateTextCase{"2024-04-31", std::nullopt},
                      DateTextCase{"2024-13-01", std::nullopt}, DateTextCase{"2024-00-10", std::nullopt},
                      DateTextCase{"2024-01-00", std::nullopt}, DateTextCase{"2024-01-32", std::nullopt},
                      DateTextCase{"", std::nullopt}, DateTextCase{"2024-1-01", std::nullopt},
                      DateTextCase{"2024/01/01", std::nullopt}, DateTextCase{" 2024-01-01", std::nullopt},
                      DateTextCase{"2024-01-01 ", std::nullopt}, DateTextCase{"2024-01-0a", std::nullopt},
                      DateTextCase{"+024-01-01", std::nullopt}, DateTextCase{"2024-+1-01", std::nullopt},
                      DateTextCase{"２０２４-01-01", std::nullopt},
                      DateTextCase{"2024年1月1日", std::nullopt}, DateTextCase{"公開日", std::nullopt}));

// One work, with only its date cells set to the texts under test.
Record withDates(std::string_view no, std::string_view published, std::string_view updated)
{
    // kRecords[0] supplies every other cell, so the rows differ only in No and the two dates.
    Record r = kRecords[0];
    r.no = no;
    r.published = published;
    r.updated = updated;
    return r;
}

TEST(RecentWorks, ListsFromTheCutOffDayOnIncludingLaterThanToday)
{
    // Today 1 March 2024, so the cut-off is 2 March 2023.
    const StringGrid catalogue = catalogueOf({
        withDates("1", "2023-03-01", ""), // the day before the cut-off
        withDates("2", "2023-03-02", ""), // the cut-off day
        withDates("3", "2024-02-29", ""),
        withDates("4", "2024-03-01", ""), // today
        withDates("5", "2024-03-02", ""), // tomorrow
        withDates("6", "2031-01-01", ""),
        withDates("7", "", ""),
        withDates("8", "2023-02-29", ""), // no such day
        withDates("9", "不明", ""),
        withDates("10", "1998-12-11", ""),
    });
    StringGrid result = emptyResult();

    // Five rows lie on or after the cut-off. The day before it, the empty cell, the day that does
    // not exist, the text that is no date and the old date are all skipped.
    EXPECT_EQ(listRecentWorks(catalogue, CatalogueColumn::Published, ymd(2024, 3, 1), result), 5);
    EXPECT_THAT(listedNos(result), ElementsAre("2", "3", "4", "5", "6"));
}

TEST(RecentWorks, PublishedAndUpdatedListsReadTheirOwnColumn)
{
    // On 31 December 2024 the cut-off is 1 January 2024.
    const StringGrid catalogue = catalogueOf({
        withDates("published-only", "2024-01-01", "2023-12-31"),
        withDates("updated-only", "2023-12-31", "2024-01-01"),
        withDates("both", "2024-06-01", "2024-07-01"),
        withDates("neither", "2020-06-01", "2020-07-01"),
        withDates("no-update-date", "2024-06-01", ""),
    });
    StringGrid result = emptyResult();

    // Only the Published column decides here: no-update-date is listed with an empty update cell.
    EXPECT_EQ(listRecentWorks(catalogue, CatalogueColumn::Published, ymd(2024, 12, 31), result), 3);
    EXPECT_THAT(listedNos(result), ElementsAre("published-only", "both", "no-update-date"));

    // The update list reads only the Updated column. published-only is updated one day before the
    // cut-off and so is left out, while updated-only is listed though its publication date is too
    // old.
    EXPECT_EQ(listRecentWorks(catalogue, CatalogueColumn::Updated, ymd(2024, 12, 31), result), 2);
    EXPECT_THAT(listedNos(result), ElementsAre("updated-only", "both"));
}

TEST(RecentWorks, OldWorksUpdatedRecentlyAreListedOnlyByUpdateDate)
{
    // On 31 December 2014 every sample work was published later (listed as
    // well) or long ago; the old ones were all updated in 2014 or 2015.
    const StringGrid catalogue = sampleCatalogue();
    StringGrid result = emptyResult();

    // Six sample works were published on or after the cut-off. Ten were updated by then, the six
    // among them.
    EXPECT_EQ(listRecentWorks(catalogue, CatalogueColumn::Published, ymd(2014, 12, 31), result), 6);
    EXPECT_THAT(listedNos(result), ElementsAre("059016", "059022", "060229", "056869", "060574", "057977"));

    EXPECT_EQ(listRecentWorks(catalogue, CatalogueColumn::Updated, ymd(2014, 12, 31), result), 10);
    EXPECT_THAT(listedNos(result), ElementsAre("059016", "004872", "000015", "059022", "060229", "046340",
                                               "056869", "060574", "057977", "000021"));
}

TEST(RecentWorks, ListedRowsAreExactCopiesAndTheOldListIsGone)
{
    const StringGrid catalogue = sampleCatalogue();
    StringGrid result = emptyResult();
    ASSERT_EQ(listRecentWorks(catalogue, CatalogueColumn::Updated, ymd(2014, 12, 31), result), 10);

    // 25 July 2021 (cut-off 25 July 2020): 幽霊花婿, published 3 April 2021,
    // is recent; Afterlife, published 24 July 2020, is one day too old.
    ASSERT_EQ(listRecentWorks(catalogue, CatalogueColumn::Published, ymd(2021, 7, 25), result), 1);
    ASSERT_EQ(result.rowCount(), 2);
    const std::vector<std::string_view> expected = {
        "060229",           "アーヴィングワシントン",
        "幽霊花婿",         "ある旅人の話",
        "2021-04-03",       "2021-03-27",
        "新潮文庫、新潮社", "https://www.aozora.gr.jp/cards/001257/files/60229_ruby_72965.zip"};
    // Every result column is the catalogue cell unchanged, and row 0 still holds the captions.
    for (int col = 0; col < kResultColumnCount; ++col)
        EXPECT_EQ(result.cell(col, 1), expected[static_cast<std::size_t>(col)]);
    EXPECT_EQ(result.cell(0, 0), "No");
}

TEST(RecentWorks, NothingRecentOrNothingLoadedLeavesOnlyTheHeader)
{
    StringGrid result = emptyResult();
    const StringGrid sample = sampleCatalogue();
    ASSERT_GT(listRecentWorks(sample, CatalogueColumn::Updated, ymd(2014, 12, 31), result), 0);

    // A cut-off after every sample date lists nothing and leaves only the header, though result
    // held rows from the call before.
    EXPECT_EQ(listRecentWorks(sample, CatalogueColumn::Published, ymd(2040, 1, 1), result), 0);
    EXPECT_EQ(result.rowCount(), 1);

    // The data rows of a grid that is sized but never filled have empty date cells, which never
    // parse.
    StringGrid neverLoaded(kCatalogueColumnCount, 10); // header and nine empty rows
    writeCaptions(neverLoaded);
    EXPECT_EQ(listRecentWorks(neverLoaded, CatalogueColumn::Updated, ymd(2024, 3, 1), result), 0);
    EXPECT_EQ(result.rowCount(), 1);
}

TEST(RecentWorks, LocalTodayIsAValidDateNearTheSystemClock)
{
    const year_month_day today = localToday();
    // ok() rules out a day that does not exist.
    ASSERT_TRUE(today.ok());
    // The local date is at most a day away from the UTC date.
    const auto utcToday = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    // A local calendar day converted to sys_days, minus the UTC day that holds now; a local zone
    // offset shifts the date by at most one day either way.
    const auto difference = std::chrono::sys_days{today} - utcToday;
    EXPECT_LE(std::chrono::abs(difference), std::chrono::days{1});
}

} // namespace
