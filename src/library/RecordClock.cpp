/*
 * Formats the current system time, cut to whole seconds, through one helper that takes a strftime
 * format and either gmtime_r or localtime_r to split the time into calendar parts.
 */
#include "library/RecordClock.h"

#include <array>
#include <chrono>
#include <ctime>

namespace yomikura {

namespace {

// Splits a time into its calendar parts: gmtime_r or localtime_r.
using CalendarParts = std::tm* (*)(const std::time_t*, std::tm*);

std::string nowFormatted(const char* format, CalendarParts toParts)
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    toParts(&now, &parts);
    std::array<char, 32> text{};
    std::strftime(text.data(), text.size(), format, &parts);
    // Both formats here yield at most 20 characters, which fit inside the zeroed 32-byte buffer.
    return text.data();
}

} // namespace

std::string utcNow()
{
    return nowFormatted("%Y-%m-%dT%H:%M:%SZ", gmtime_r);
}

std::string localStampNow()
{
    return nowFormatted("%Y%m%d-%H%M%S", localtime_r);
}

} // namespace yomikura
