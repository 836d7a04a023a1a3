#pragma once

#include "library/StoreOutcome.h"

#include <QDateTime>
#include <QString>

#include <cstddef>

// What a store run comes to, as the reader reads it: one line for the start
// of the run in the message list, one line for each work that failed, and
// the counts that close the final dialog. Outcomes are added as the run
// reports them.
class StoreRunReport
{
public:
    void add(const yomikura::WorkOutcome& done);

    // Works now in the library, those stored before included.
    std::size_t stored() const noexcept { return m_stored; }
    // Works that failed for a reason of their own, not by the cancel.
    std::size_t failed() const noexcept { return m_failed; }
    std::size_t cancelled() const noexcept { return m_cancelled; }

    // "格納 n 件、失敗 m 件", and "、中止 k 件" when works were cancelled.
    QString countsLine() const;

    // The message list's line for the start of a run of count works.
    static QString headingLine(const QDateTime& started, std::size_t count);
    // The message list's line for a failed work: reason, then
    // author-title-subtitle. Empty for a work that did not fail.
    static QString failureLine(const yomikura::WorkOutcome& done);

private:
    static QString failurePrefix(yomikura::StoreOutcome outcome);

    std::size_t m_stored = 0;
    std::size_t m_failed = 0;
    std::size_t m_cancelled = 0;
};
