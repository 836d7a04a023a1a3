// Speed of the stored-works check: 2,000 result rows against a library of
// 20,000 stored files, next to the floor that no check can beat, one plain
// recursive walk of the same tree. The check should stay within twice the
// floor: one walk, then a look-up per row.

#include "catalogue/CatalogueColumns.h"
#include "grid/StringGrid.h"
#include "library/SafeName.h"
#include "library/StoredWorks.h"
#include "library/WorkFolder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <system_error>

using namespace yomikura;

namespace {

constexpr int kAuthors = 1000;
constexpr int kTitlesPerAuthor = 15;
constexpr int kSubtitlesPerAuthor = 5; // in one title folder per author
constexpr int kResultRows = 2000;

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
        for (int author = 0; author < kAuthors; ++author) {
            const std::filesystem::path authorFolder =
                m_folders.libraryFolder() / safeFolderName(authorName(author));
            const std::filesystem::path titleFolder = authorFolder / safeFolderName(titleName(author, 0));
            std::filesystem::create_directories(titleFolder);
            for (int title = 1; title <= kTitlesPerAuthor; ++title)
                std::ofstream(authorFolder / safeFileName(titleName(author, title))) << "本文";
            for (int subtitle = 0; subtitle < kSubtitlesPerAuthor; ++subtitle)
                std::ofstream(titleFolder / safeFileName(subtitleName(author, subtitle))) << "本文";
        }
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

// Rows of works spread over the library: every other row is stored, half of
// them with a subtitle; the rest are works the library does not hold.
StringGrid resultRows()
{
    StringGrid grid(kResultColumnCount, kResultRows + 1);
    writeCaptions(grid);
    for (int row = 1; row <= kResultRows; ++row) {
        const int author = (row * 7) % kAuthors;
        const bool stored = row % 2 == 0;
        const bool withSubtitle = row % 4 == 0;
        grid.setCell(CatalogueColumn::No, row, std::to_string(row));
        grid.setCell(CatalogueColumn::Author, row, authorName(author));
        grid.setCell(CatalogueColumn::Title, row,
                     titleName(author, withSubtitle ? 0 : 1 + row % kTitlesPerAuthor));
        if (withSubtitle)
            grid.setCell(CatalogueColumn::Subtitle, row, subtitleName(author, row % kSubtitlesPerAuthor));
        if (!stored)
            grid.setCell(CatalogueColumn::Title, row, "未格納" + std::to_string(row));
        grid.setCell(CatalogueColumn::Url, row,
                     "https://www.aozora.gr.jp/cards/" + std::to_string(row) + ".zip");
    }
    return grid;
}

void BM_StoredCheck(benchmark::State& state)
{
    const std::filesystem::path library = storedLibrary().libraryFolder();
    const StringGrid rows = resultRows();
    int removed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        StringGrid result = rows;
        std::set<int> marks{1, 2, 3, 500, 1000, 1999, 2000};
        state.ResumeTiming();
        removed = removeStoredWorks(result, SearchFiles(library), marks).removed;
        benchmark::DoNotOptimize(result);
    }
    if (removed != kResultRows / 2)
        state.SkipWithError("the check removed the wrong number of rows");
    state.counters["removed"] = removed;
}
BENCHMARK(BM_StoredCheck)->Unit(benchmark::kMillisecond);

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
