#pragma once

#include <string>

namespace yomikura {

// The time a row is written, as UTC in ISO 8601 (2026-12-16T05:30:00Z), so a
// library carried across time zones keeps an order that sorts as text.
std::string utcNow();

} // namespace yomikura
