/*
 * Works out which catalogue rows count as recent. The local date comes from the C library, the
 * cut-off is a fixed number of days before it, and date cells are read strictly as "YYYY-MM-DD".
 * listRecentWorks computes the cut-off once, calls startList on the result, keeps every data row
 * whose date is on or after the cut-off, and passes those rows to copyRows.
 */
#include "search/RecentWorks.h"

#include "search/WorkSearch.h"

#include <ctime>
#include <vector>

namespace yomikura {

namespace {

// This is a count of days, not of years, so subtracting it through sys_days moves back exactly 365
// days on the calendar.
constexpr std::chrono::days kRecentSpan{365};

// The value of text[pos, pos + count) when all of it is ASCII digits.
std::optional<int> digitsAt(std::string_view text, std::size_t pos, std::size_t count)
{
    // The caller must keep pos + count within the text; parseCatalogueDate checks the length
    // first. Four digits reach at most 9999, so the value cannot overflow.
    int value = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

std::chrono::year_month_day localToday()
{
    // The standard library at hand has no time-zone database, so the local
    // date comes from the C library.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // tm_year counts from 1900 and tm_mon counts from 0, hence the +1900 and +1 below.
    localtime_r(&now, &local);
    return std::chrono::year{local.tm_year + 1900} /
           std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)} /
           std::chrono::day{static_cast<unsigned>(local.tm_mday)};
}

std::chrono::year_month_day recentCutOff(std::chrono::year_month_day today)
{
    return std::chrono::year_month_day{std::chrono::sys_days{today} - kRecentSpan};
}

std::optional<std::chrono::year_month_day> parseCatalogueDate(std::string_view text)
{
    // The fixed length and the hyphen positions mean digitsAt reads only inside the ten bytes. A
    // text such as "2023-2-5" is the wrong length and is rejected here.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const std::optional<int> year = digitsAt(text, 0, 4);
    const std::optional<int> month = digitsAt(text, 5, 2);
    const std::optional<int> day = digitsAt(text, 8, 2);
    if (!year || !month || !day)
        return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year{*year},
                                           std::chrono::month{static_cast<unsigned>(*month)},
                                           std::chrono::day{static_cast<unsigned>(*day)}};
    // ok() rejects digits that parse but name no real date, such as month 13, day 00 or February
    // 29 in a common year.
    if (!date.ok())
        return std::nullopt;
    return date;
}

int listRecentWorks(const StringGrid& catalogue, int dateColumn, std::chrono::year_month_day today,
                    StringGrid& result)
{
    // One cut-off for the whole scan, not one per row.
    const std::chrono::year_month_day cutOff = recentCutOff(today);
    startList(result);
    std::vector<int> recentRows;
    const int rowCount = catalogue.rowCount();
    // Row 0 is skipped as the header row.
    for (int row = 1; row < rowCount; ++row) {
        const std::optional<std::chrono::year_month_day> date =
            parseCatalogueDate(catalogue.cell(dateColumn, row));
        // Only a lower bound is checked, so rows dated after today are kept too.
        if (date && *date >= cutOff)
            recentRows.push_back(row);
    }
    return copyRows(catalogue, recentRows, result);
}

} // namespace yomikura
