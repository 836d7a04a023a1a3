#include "library/RecordLedger.h"

#include "library/RecordClock.h"
#include "library/RevisedWorks.h"
#include "library/SafeName.h"
#include "library/SqliteError.h"
#include "library/StoredState.h"

#include <system_error>
#include <vector>

namespace yomikura {

namespace {

RecordedWork rowFor(const MarkedWork& work, std::string path, const FileStamp& stamp, std::string archive,
                    std::string sha256)
{
    return {.no = work.no,
            .author = work.author,
            .title = work.title,
            .subtitle = work.subtitle,
            .archive = std::move(archive),
            .updated = work.updated,
            .path = std::move(path),
            .size = stamp.size,
            .modifiedNs = stamp.modifiedNs,
            .sha256 = std::move(sha256),
            .storedAt = utcNow()};
}

} // namespace

RecordLedger::RecordLedger(LibraryRecord& record)
    : m_record(record)
{
    std::vector<RecordedWork> works;
    try {
        works = m_record.works();
    } catch (const SqliteError&) {
        // A record found damaged only now: the run goes on by the exact
        // paths on disk, and the next opening moves the database aside.
    }
    for (RecordedWork& work : works)
        put(std::move(work));
}

void RecordLedger::put(RecordedWork work)
{
    const std::string key = workKey(work.no, work.author);
    // One text, one work: whoever held this path before lets go of it, as
    // the record's own row does.
    if (const auto holder = m_keyByPath.find(work.path); holder != m_keyByPath.end() && holder->second != key)
        m_byKey.erase(holder->second);
    if (const auto old = m_byKey.find(key); old != m_byKey.end())
        m_keyByPath.erase(old->second.path);
    m_keyByPath[work.path] = key;
    m_byKey[key] = std::move(work);
}

std::string RecordLedger::alternativePath(const MarkedWork& work, const std::filesystem::path& usual,
                                          int attempt)
{
    const std::string no = attempt == 1 ? work.no : work.no + "-" + std::to_string(attempt);
    const std::string suffix = "（" + no + "）" + std::string(kTextExtension);
    const std::string& name = work.subtitle.empty() ? work.title : work.subtitle;
    return (usual.parent_path() / safeFileName(name, suffix)).generic_string();
}

bool RecordLedger::isFree(const std::string& path) const
{
    if (m_keyByPath.contains(path))
        return false;
    std::error_code error;
    const auto type = std::filesystem::symlink_status(m_record.libraryFolder() / path, error).type();
    return type == std::filesystem::file_type::not_found || type == std::filesystem::file_type::regular;
}

FilingPlan RecordLedger::planFiling(const MarkedWork& work, const std::filesystem::path& usual)
{
    const std::string key = workKey(work.no, work.author);
    if (const auto recorded = m_byKey.find(key); recorded != m_byKey.end())
        return planRecorded(key, recorded->second, work);
    return planUnrecorded(key, work, usual);
}

FilingPlan RecordLedger::planRecorded(const std::string& key, const RecordedWork& recorded,
                                      const MarkedWork& work)
{
    const auto stamp = fileStamp(m_record.libraryFolder() / recorded.path);
    const bool current = stamp && !archiveChanged(recorded, work.url, work.updated) &&
                         !textChanged(recorded, m_record.libraryFolder());
    m_plans[key] = {recorded.path, stamp, !current};
    return {recorded.path, !current};
}

FilingPlan RecordLedger::planUnrecorded(const std::string& key, const MarkedWork& work,
                                        const std::filesystem::path& usual)
{
    std::string path = usual.generic_string();
    for (int attempt = 1; !isFree(path); ++attempt)
        path = alternativePath(work, usual, attempt);
    const auto stamp = fileStamp(m_record.libraryFolder() / path);
    m_plans[key] = {path, stamp, false};
    if (stamp) {
        // A text no work is recorded for, where this work goes: stored
        // before the record existed, or by a run killed before its commit.
        RecordedWork adopted = rowFor(work, path, *stamp, {}, sha256Hex(m_record.libraryFolder() / path));
        m_pending[key] = adopted;
        put(std::move(adopted));
    }
    return {std::filesystem::path(path), false};
}

void RecordLedger::textFiled(const MarkedWork& work, const std::filesystem::path& relativePath)
{
    const std::string key = workKey(work.no, work.author);
    std::string path = relativePath.generic_string();
    const std::filesystem::path file = m_record.libraryFolder() / path;
    const auto stamp = fileStamp(file);
    if (!stamp)
        return;
    // The run found the text there and left it: nothing new to record.
    if (const auto plan = m_plans.find(key); plan != m_plans.end() && !plan->second.replacing &&
                                             plan->second.path == path && plan->second.stamp == stamp)
        return;
    RecordedWork row = rowFor(work, std::move(path), *stamp, work.url, sha256Hex(file));
    m_pending[key] = row;
    put(std::move(row));
}

void RecordLedger::runFlushed()
{
    std::vector<RecordedWork> rows;
    rows.reserve(m_pending.size());
    for (auto& [key, row] : m_pending)
        rows.push_back(std::move(row));
    m_pending.clear();
    m_plans.clear();
    try {
        m_record.record(rows);
    } catch (const SqliteError&) {
        // The texts are whole on disk; without their rows the next look
        // adopts them, with their archives unknown.
    }
}

} // namespace yomikura
