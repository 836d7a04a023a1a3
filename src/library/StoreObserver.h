#pragma once

#include "library/StoreOutcome.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace yomikura {

// What a store run tells the window while it works. Every call comes on the
// run's thread, never the window's, so an implementation hands the news over
// (atomics, a locked queue) and never touches a widget from here.
class StoreObserver
{
public:
    virtual ~StoreObserver() = default;

    // Before the work at this index (0-based, of count) is looked at; the
    // progress bar then stands at index + 1. Not called for works that a
    // cancellation keeps from being attempted.
    virtual void workStarted(std::size_t index, std::size_t count) = 0;

    // Bytes of the archive of the work started last received so far, and the total
    // when the server announced it.
    virtual void transferProgress(std::uint64_t received, std::optional<std::uint64_t> total) = 0;

    // Once for every work of the run, in order, cancelled ones included. The
    // next work may have started already.
    virtual void workFinished(const WorkOutcome& outcome) = 0;
};

} // namespace yomikura
