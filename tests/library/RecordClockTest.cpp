/*
 * Checks the two stamps the library uses. utcNow gives an ISO-8601 UTC time ending in Z, and
 * localStampNow gives a compact local YYYYMMDD-HHMMSS stamp. Under a fixed UTC+9 zone, the local
 * hour must be nine hours ahead of the UTC hour.
 */
#include "library/RecordClock.h"

#include "../catalogue/ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

using namespace yomikura;

namespace {

int hourOf(const std::string& stamp, std::size_t at)
{
    // The hour sits at offset 11 in the UTC stamp and at offset 9 in the local one.
    return std::stoi(stamp.substr(at, 2));
}

} // namespace

TEST(RecordClockTest, RowsAreStampedInUtcAndWhatIsPutAsideInLocalTime)
{
    // In POSIX TZ notation, "JST-9" means nine hours east of UTC.
    const ScopedTimeZone tokyo("JST-9");
    std::string utc;
    std::string local;
    // Read again should the hour turn between the two readings.
    do {
        utc = utcNow();
        local = localStampNow();
    } while (utcNow().substr(0, 13) != utc.substr(0, 13));

    EXPECT_TRUE(std::regex_match(utc, std::regex(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}Z)"))) << utc;
    EXPECT_TRUE(std::regex_match(local, std::regex(R"(\d{8}-\d{6})"))) << local;
    // Wrapping at 24 covers the day change, for example 18 UTC becomes 3 local.
    EXPECT_EQ(hourOf(local, 9), (hourOf(utc, 11) + 9) % 24) << utc << " " << local;
}
