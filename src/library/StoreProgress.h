#pragma once

#include "library/StoreObserver.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

namespace yomikura {

// Hands what a store run reports on its own thread over to the window's
// thread, which takes it at every tick: the work under way as a number, the
// finished works as a queue, so every outcome is shown once, in order, as
// soon as its work has ended.
class StoreProgress : public StoreObserver
{
public:
    void workStarted(std::size_t index, std::size_t count) override;
    void transferProgress(std::uint64_t received, std::optional<std::uint64_t> total) override;
    void workFinished(const WorkOutcome& outcome) override;

    // How many works have been started: the progress bar's position.
    std::size_t worksStarted() const noexcept { return m_worksStarted.load(); }

    // The outcomes reported since the last call, in order.
    std::vector<WorkOutcome> takeFinished();

private:
    std::atomic<std::size_t> m_worksStarted = 0;
    std::mutex m_mutex;
    std::vector<WorkOutcome> m_finished;
};

} // namespace yomikura
