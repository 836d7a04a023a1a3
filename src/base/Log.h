#pragma once

#include <string_view>

namespace yomikura {

// Where the commands write what the reader never reads but whoever looks into
// a failure needs: each command's start, end and counts, and each failure's
// technical detail. Lines may come from any thread.
class Log
{
public:
    virtual ~Log() = default;

    // One line, without its line end; the log adds the time.
    virtual void write(std::string_view line) = 0;
};

} // namespace yomikura
