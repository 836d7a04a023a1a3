#include "library/StoreProgress.h"

#include <utility>

namespace yomikura {

void StoreProgress::workStarted(std::size_t index, std::size_t /*count*/)
{
    m_worksStarted = index + 1;
}

void StoreProgress::transferProgress(std::uint64_t /*received*/, std::optional<std::uint64_t> /*total*/)
{
    // A work archive arrives in a moment; the bar counts works, not bytes.
}

void StoreProgress::workFinished(const WorkOutcome& outcome)
{
    const std::lock_guard lock(m_mutex);
    m_finished.push_back(outcome);
}

std::vector<WorkOutcome> StoreProgress::takeFinished()
{
    std::vector<WorkOutcome> taken;
    const std::lock_guard lock(m_mutex);
    taken.swap(m_finished);
    return taken;
}

} // namespace yomikura
