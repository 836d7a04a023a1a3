#include "library/LibrarySnapshot.h"

#include "catalogue/CatalogueColumns.h"
#include "library/LibraryRecord.h"
#include "library/LibraryTexts.h"
#include "library/RecordClock.h"
#include "library/SqliteError.h"
#include "library/StoreRun.h"
#include "library/TextFingerprint.h"

#include <future>
#include <unordered_map>

namespace yomikura {

namespace {

// 作品IDs are six digits with leading zeros; the shorter is the lower.
bool lowerNo(std::string_view a, std::string_view b)
{
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

} // namespace

std::string usualPath(const StringGrid& grid, int row)
{
    MarkedWork work;
    work.author = grid.cell(CatalogueColumn::Author, row);
    work.title = grid.cell(CatalogueColumn::Title, row);
    work.subtitle = grid.cell(CatalogueColumn::Subtitle, row);
    if (work.author.empty())
        return {};
    const WorkDestination destination = workDestination(work, {});
    if (destination.fileName.empty())
        return {};
    return (destination.folder / destination.fileName).generic_string();
}

LibrarySnapshot::LibrarySnapshot(std::filesystem::path libraryFolder, std::vector<RecordedWork> works,
                                 TextSet texts)
    : m_libraryFolder(std::move(libraryFolder))
    , m_texts(std::move(texts))
{
    m_byNo.reserve(works.size());
    m_recordedPaths.reserve(works.size());
    for (RecordedWork& work : works)
        add(std::move(work));
}

void LibrarySnapshot::add(RecordedWork work)
{
    const RecordedWork& added = m_works.emplace_back(std::move(work));
    m_recordedPaths.insert(added.path);
    m_byNo.emplace(added.no, &added);
}

const RecordedWork* LibrarySnapshot::recordedWork(std::string_view no, std::string_view author) const
{
    for (auto [it, end] = m_byNo.equal_range(no); it != end; ++it)
        if (it->second->author == author)
            return it->second;
    return nullptr;
}

std::vector<RecordedWork> LibrarySnapshot::adoptable(const StringGrid& catalogue) const
{
    // The row each unrecorded text goes to, by its path.
    std::unordered_map<std::string, int> claims;
    for (int row = 1; row < catalogue.rowCount(); ++row) {
        const std::string_view no = catalogue.cell(CatalogueColumn::No, row);
        if (recordedWork(no, catalogue.cell(CatalogueColumn::Author, row)))
            continue;
        std::string path = usualPath(catalogue, row);
        if (path.empty() || !hasText(path) || isRecordedPath(path))
            continue;
        const auto [claim, first] = claims.try_emplace(std::move(path), row);
        if (!first && lowerNo(no, catalogue.cell(CatalogueColumn::No, claim->second)))
            claim->second = row;
    }
    std::vector<RecordedWork> adopted;
    const std::string now = utcNow();
    for (const auto& [path, row] : claims) {
        const std::filesystem::path file = m_libraryFolder / path;
        const auto stamp = fileStamp(file);
        if (!stamp)
            continue;
        adopted.push_back({.no = std::string(catalogue.cell(CatalogueColumn::No, row)),
                           .author = std::string(catalogue.cell(CatalogueColumn::Author, row)),
                           .title = std::string(catalogue.cell(CatalogueColumn::Title, row)),
                           .subtitle = std::string(catalogue.cell(CatalogueColumn::Subtitle, row)),
                           .archive = {},
                           .updated = std::string(catalogue.cell(CatalogueColumn::Updated, row)),
                           .path = path,
                           .size = stamp->size,
                           .modifiedNs = stamp->modifiedNs,
                           .sha256 = sha256Hex(file),
                           .storedAt = now});
    }
    return adopted;
}

LibrarySnapshot LibrarySnapshot::read(const LibraryRecord& record)
{
    // The walk waits mostly on the file system, the record's read and the
    // indexes on the processor: side by side they take little more than
    // the walk alone.
    std::future<TextSet> texts =
        std::async(std::launch::async, [folder = record.libraryFolder()] { return libraryTexts(folder); });
    std::vector<RecordedWork> works;
    try {
        works = record.works();
    } catch (const SqliteError&) {
        // Damage found only now, past the opening's check: the texts on
        // disk still count by their exact paths, and the next opening
        // moves the database aside.
    }
    LibrarySnapshot snapshot(record.libraryFolder(), std::move(works), {});
    snapshot.m_texts = texts.get();
    return snapshot;
}

LibrarySnapshot LibrarySnapshot::take(LibraryRecord& record, const StringGrid& catalogue)
{
    LibrarySnapshot snapshot = read(record);
    std::vector<RecordedWork> adopted = snapshot.adoptable(catalogue);
    try {
        record.record(adopted);
    } catch (const SqliteError&) {
        // Busy or full: the texts stay unrecorded on disk and the next look
        // adopts them again.
    }
    for (RecordedWork& work : adopted)
        snapshot.add(std::move(work));
    return snapshot;
}

} // namespace yomikura
