#pragma once

#include "grid/StringGrid.h"

#include <chrono>
#include <optional>
#include <string_view>

namespace yomikura {

// The lists of works published, or last updated, within the last 365 days.
// Today's date is passed in, so the lists do not depend on the clock.

// Today's calendar date in the local time zone.
std::chrono::year_month_day localToday();

// The first day still listed: 365 days before today, a count of days rather
// than one calendar year, so a span holding 29 February reaches one day less
// far back.
std::chrono::year_month_day recentCutOff(std::chrono::year_month_day today);

// A catalogue date, "YYYY-MM-DD". Anything else, or a day that does not
// exist (2023-02-29), is unreadable.
std::optional<std::chrono::year_month_day> parseCatalogueDate(std::string_view text);

// Lists, in catalogue order, every row whose date in dateColumn (published or
// updated) is on or after the cut-off, later than today included, and returns
// how many. A row without a readable date is not listed.
int listRecentWorks(const StringGrid& catalogue, int dateColumn, std::chrono::year_month_day today,
                    StringGrid& result);

} // namespace yomikura
