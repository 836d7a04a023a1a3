#pragma once

#include <string>

namespace yomikura {

// The time a row is written, as UTC in ISO 8601 (2026-12-16T05:30:00Z), so a
// library carried across time zones keeps an order that sorts as text.
std::string utcNow();

// The local time now as it dates what the program puts aside in the library
// (an older text, a damaged record): 20261216-143000, which sorts as text.
std::string localStampNow();

} // namespace yomikura
