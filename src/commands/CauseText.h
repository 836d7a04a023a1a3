#pragma once

#include "base/Cause.h"

#include <string>

namespace yomikura {

// A cause as the reader is told it, in plain Japanese, such as
// "サーバーにありません（404）" or "書庫の容量が足りません": the words in the
// brackets that close a failed work's line in the message list, and the
// second line of a command's dialog.
std::string causeText(const Cause& cause);

} // namespace yomikura
