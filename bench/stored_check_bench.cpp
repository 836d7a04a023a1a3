// Speed of the stored-works check: 2,000 result rows against a library of
// 20,000 stored files and its record, next to the floor that no check can
// beat, one plain recursive walk of the same tree. The check should stay
// within twice the floor: one walk, then a look-up per row. The same holds
// for the stored state of a whole catalogue of 25,000 rows against 20,000
// recorded works.

#include "catalogue/CatalogueColumns.h"
#include "grid/StringGrid.h"
#include "library/LibraryRecord.h"
#include "library/LibrarySnapshot.h"
#include "library/SafeName.h"
#include "library/StoredState.h"
#include "library/WorkFolder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <system_error>
#include <vector>

using namespace yomikura;

namespace {

constexpr int kAuthors = 1000;
constexpr int kTitlesPerAuthor = 15;
constexpr int kSubtitlesPerAuthor = 5; // in one title folder per author
constexpr int kResultRows = 2000;
constexpr int kCatalogueRows = 25000;

std::string authorName(int author)
{
    return "作者" + std::to_string(author);
}
std::string titleName(int author, int title)
{
    return "作品" + std::to_string(author) + "の" + std::to_string(title);
}
std::string subtitleName(int author, int subtitle)
{
    return "副題" + std::to_string(author) + "の" + std::to_string(subtitle);
}

// The 作品ID of a stored work, counted in the order the library is made.
std::string workNo(int index)
{
    return std::to_string(100000 + index);
}

std::string archiveOf(const std::string& no)
{
    return "https://www.aozora.gr.jp/cards/" + no + "/files/" + no + "_ruby_1.zip";
}

RecordedWork recordedWork(int index, int author, const std::string& title, const std::string& subtitle)
{
    const std::string no = workNo(index);
    const std::string path =
        safeFolderName(authorName(author)) + "/" +
        (subtitle.empty() ? safeFileName(title) : safeFolderName(title) + "/" + safeFileName(subtitle));
    return {.no = no,
            .author = authorName(author),
            .title = title,
            .subtitle = subtitle,
            .archive = archiveOf(no),
            .updated = "2020-01-01",
            .path = path,
            .size = 6,
            .modifiedNs = 0,
            .sha256 = std::string(64, '0'),
            .storedAt = "2026-01-01T00:00:00Z"};
}

// A program folder whose library holds 20,000 stored works (and a work
// folder), made once and removed when the program ends.
class StoredLibrary
{
public:
    StoredLibrary()
        : m_program(std::filesystem::temp_directory_path() /
                    ("yomikura-bench-" + std::to_string(std::random_device()())))
        , m_folders(m_program)
    {
        m_folders.createHidden();
        std::vector<RecordedWork> recorded;
        for (int author = 0; author < kAuthors; ++author) {
            const std::filesystem::path authorFolder =
                m_folders.libraryFolder() / safeFolderName(authorName(author));
            const std::filesystem::path titleFolder = authorFolder / safeFolderName(titleName(author, 0));
            std::filesystem::create_directories(titleFolder);
            for (int title = 1; title <= kTitlesPerAuthor; ++title) {
                std::ofstream(authorFolder / safeFileName(titleName(author, title))) << "本文";
                recorded.push_back(
                    recordedWork(static_cast<int>(recorded.size()), author, titleName(author, title), {}));
            }
            for (int subtitle = 0; subtitle < kSubtitlesPerAuthor; ++subtitle) {
                std::ofstream(titleFolder / safeFileName(subtitleName(author, subtitle))) << "本文";
                recorded.push_back(recordedWork(static_cast<int>(recorded.size()), author,
                                                titleName(author, 0), subtitleName(author, subtitle)));
            }
        }
        LibraryRecord(m_folders.libraryFolder()).record(recorded);
    }
    ~StoredLibrary()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_program, ignored);
    }
    StoredLibrary(const StoredLibrary&) = delete;
    StoredLibrary& operator=(const StoredLibrary&) = delete;

    std::filesystem::path libraryFolder() const { return m_folders.libraryFolder(); }

private:
    std::filesystem::path m_program;
    WorkFolder m_folders;
};

const StoredLibrary& storedLibrary()
{
    static const StoredLibrary library;
    return library;
}

// The catalogue: every recorded work, each catalogue row as the record
// knows it, in the library's order, then 5,000 works not stored.
StringGrid catalogueRows(const std::vector<RecordedWork>& works)
{
    StringGrid grid(kCatalogueColumnCount, kCatalogueRows + 1);
    writeCaptions(grid);
    int row = 1;
    for (const RecordedWork& work : works) {
        grid.setCell(CatalogueColumn::No, row, work.no);
        grid.setCell(CatalogueColumn::Author, row, work.author);
        grid.setCell(CatalogueColumn::Title, row, work.title);
        grid.setCell(CatalogueColumn::Subtitle, row, work.subtitle);
        grid.setCell(CatalogueColumn::Updated, row, work.updated);
        grid.setCell(CatalogueColumn::Url, row, work.archive);
        ++row;
    }
    for (int index = 0; row <= kCatalogueRows; ++row, ++index) {
        const std::string no = workNo(50000 + index);
        grid.setCell(CatalogueColumn::No, row, no);
        grid.setCell(CatalogueColumn::Author, row, authorName(index % kAuthors));
        grid.setCell(CatalogueColumn::Title, row, "未格納" + std::to_string(index));
        grid.setCell(CatalogueColumn::Updated, row, "2020-01-01");
        grid.setCell(CatalogueColumn::Url, row, archiveOf(no));
    }
    return grid;
}

// What start-up and every store run do: read the record, walk the library,
// adopt what has no row, and give every catalogue row its state.
void BM_StoredState(benchmark::State& state)
{
    const LibraryRecord record(storedLibrary().libraryFolder());
    const StringGrid catalogue = catalogueRows(record.works());
    LibraryRecord writer(storedLibrary().libraryFolder());
    std::size_t stored = 0;
    for (auto _ : state) {
        const LibrarySnapshot snapshot = LibrarySnapshot::take(writer, catalogue);
        const std::vector<StoredState> states = storedStates(catalogue, snapshot);
        stored = static_cast<std::size_t>(std::count(states.begin(), states.end(), StoredState::Stored));
        benchmark::DoNotOptimize(states);
    }
    if (stored != static_cast<std::size_t>(kAuthors * (kTitlesPerAuthor + kSubtitlesPerAuthor)))
        state.SkipWithError("the state of some rows is wrong");
    state.counters["stored"] = static_cast<double>(stored);
}
// The look walks the library beside the record's read: real time is its cost.
BENCHMARK(BM_StoredState)->Unit(benchmark::kMillisecond)->UseRealTime();

// 2,000 rows of the catalogue's first eight columns: every other one a
// stored work, spread over the library, the rest works not stored.
StringGrid resultRowsOf(const StringGrid& catalogue)
{
    const int storedWorks = kAuthors * (kTitlesPerAuthor + kSubtitlesPerAuthor);
    StringGrid grid(kResultColumnCount, kResultRows + 1);
    writeCaptions(grid);
    for (int row = 1; row <= kResultRows; ++row) {
        const int from = row % 2 == 0 ? 1 + (row * 7) % storedWorks : storedWorks + 1 + row;
        for (int col = 0; col < kResultColumnCount; ++col)
            grid.setCell(col, row, catalogue.cell(col, from));
    }
    return grid;
}

// The exact check: the record and one walk, then a look-up per row.
void BM_ExactCheck(benchmark::State& state)
{
    const LibraryRecord record(storedLibrary().libraryFolder());
    const StringGrid rows = resultRowsOf(catalogueRows(record.works()));
    int removed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        StringGrid result = rows;
        std::set<int> marks{1, 2, 3, 500, 1000, 1999, 2000};
        state.ResumeTiming();
        removed = removeStoredWorks(result, LibrarySnapshot::read(record), marks).removed;
        benchmark::DoNotOptimize(result);
    }
    if (removed != kResultRows / 2)
        state.SkipWithError("the check removed the wrong number of rows");
    state.counters["removed"] = removed;
}
BENCHMARK(BM_ExactCheck)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WalkFloor(benchmark::State& state)
{
    const std::filesystem::path library = storedLibrary().libraryFolder();
    std::size_t entries = 0;
    for (auto _ : state) {
        entries = 0;
        for (auto it = std::filesystem::recursive_directory_iterator(library);
             it != std::filesystem::recursive_directory_iterator(); ++it)
            ++entries;
        benchmark::DoNotOptimize(entries);
    }
    state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_WalkFloor)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
