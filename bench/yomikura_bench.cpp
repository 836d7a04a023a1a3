// Speed of the catalogue load and of the list commands on a full-size
// catalogue. The catalogue file is taken from $YOMIKURA_BENCH_CATALOGUE, or
// made once in the build folder by make_catalogue.

#include "catalogue/CatalogueColumns.h"
#include "catalogue/CatalogueLoader.h"
#include "grid/StringGrid.h"
#include "search/RecentWorks.h"
#include "search/SearchIndex.h"
#include "search/WorkSearch.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <malloc.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

using namespace yomikura;

namespace {

constexpr int kFullSizeRecords = 25000;
// glibc's default threshold for giving a block pages of its own.
constexpr int kFreshMemoryThreshold = 128 * 1024;
// The day make_catalogue spreads its dates back from.
constexpr std::chrono::year_month_day kCatalogueToday{std::chrono::year{2026}, std::chrono::month{12},
                                                      std::chrono::day{15}};

std::filesystem::path makeCatalogue()
{
    const std::filesystem::path file = std::filesystem::path(YOMIKURA_BENCH_DIR) / "catalogue_25000.csv";
    std::error_code error;
    const auto made = std::filesystem::last_write_time(file, error);
    if (!error && made >= std::filesystem::last_write_time(YOMIKURA_MAKE_CATALOGUE))
        return file;
    const std::string command = std::string("python3 '") + YOMIKURA_MAKE_CATALOGUE + "' '" + file.string() +
                                "' " + std::to_string(kFullSizeRecords);
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("make_catalogue failed: " + command);
    return file;
}

const std::filesystem::path& cataloguePath()
{
    static const std::filesystem::path path = [] {
        if (const char* given = std::getenv("YOMIKURA_BENCH_CATALOGUE"); given && *given)
            return std::filesystem::path(given);
        return makeCatalogue();
    }();
    return path;
}

StringGrid emptyCatalogue()
{
    StringGrid grid(kCatalogueColumnCount);
    writeCaptions(grid);
    return grid;
}

const StringGrid& loadedCatalogue()
{
    static const StringGrid catalogue = [] {
        StringGrid grid = emptyCatalogue();
        ReadCSV(cataloguePath(), grid);
        return grid;
    }();
    return catalogue;
}

StringGrid emptyResult()
{
    StringGrid grid(kResultColumnCount);
    writeCaptions(grid);
    return grid;
}

// What any load must do at the least: read the whole file into one freshly
// allocated buffer and find every line end.
void BM_ReadFloor(benchmark::State& state)
{
    const auto& path = cataloguePath();
    for (auto _ : state) {
        std::ifstream file(path, std::ios::binary);
        const auto size = static_cast<std::size_t>(std::filesystem::file_size(path));
        const auto buffer = std::make_unique_for_overwrite<char[]>(size);
        file.read(buffer.get(), static_cast<std::streamsize>(size));
        if (static_cast<std::size_t>(file.gcount()) != size)
            state.SkipWithError("short read");
        std::size_t lines = 0;
        const char* pos = buffer.get();
        const char* const end = pos + size;
        while (const void* lf = std::memchr(pos, '\n', static_cast<std::size_t>(end - pos))) {
            pos = static_cast<const char*>(lf) + 1;
            ++lines;
        }
        benchmark::DoNotOptimize(lines);
        benchmark::DoNotOptimize(buffer.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_ReadFloor)->Unit(benchmark::kMillisecond);

void BM_ReadCSV(benchmark::State& state)
{
    const auto& path = cataloguePath();
    int count = 0;
    for (auto _ : state) {
        StringGrid catalogue = emptyCatalogue();
        count = ReadCSV(path, catalogue).count;
        benchmark::DoNotOptimize(catalogue);
    }
    state.counters["records"] = count;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_ReadCSV)->Unit(benchmark::kMillisecond);

// The folded columns the searches read, made once per catalogue load.
const SearchIndex& loadedIndex()
{
    static const SearchIndex index(loadedCatalogue());
    return index;
}

void BM_SearchIndexBuild(benchmark::State& state)
{
    const StringGrid& catalogue = loadedCatalogue();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const SearchIndex index(catalogue);
        bytes = index.memoryBytes();
        benchmark::DoNotOptimize(&index);
    }
    state.counters["index_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_SearchIndexBuild)->Unit(benchmark::kMillisecond);

using Search = int (*)(const StringGrid& catalogue, const SearchIndex& index, std::string_view text,
                       StringGrid& result);
using UnindexedSearch = int (*)(const StringGrid& catalogue, std::string_view text, StringGrid& result);

// One list command, repeated on the full catalogue, with the index built
// after the load, as the window keeps it.
void runSearch(benchmark::State& state, Search search, const char* text)
{
    const StringGrid& catalogue = loadedCatalogue();
    const SearchIndex& index = loadedIndex();
    StringGrid result = emptyResult();
    int found = 0;
    for (auto _ : state)
        found = search(catalogue, index, text, result);
    state.counters["found"] = found;
}

// The same without an index: each search folds the columns it reads.
void runUnindexedSearch(benchmark::State& state, UnindexedSearch search, const char* text)
{
    const StringGrid& catalogue = loadedCatalogue();
    StringGrid result = emptyResult();
    int found = 0;
    for (auto _ : state)
        found = search(catalogue, text, result);
    state.counters["found"] = found;
}

void BM_NameSearch(benchmark::State& state, const char* text)
{
    runSearch(state, searchAuthors, text);
}
BENCHMARK_CAPTURE(BM_NameSearch, kanji, "夏目")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NameSearch, hiragana, "なつめ")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NameSearch, romaji, "natsume")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NameSearch, romaji_capitals, "NATSUME")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NameSearch, romaji_long_vowel, "souseki")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NameSearch, romaji_macron, "sōseki")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NameSearch, old_kanji, "芥川龍之介")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NameSearch, full_width_romaji, "ｎａｔｓｕｍｅ")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NameSearch, half_width_katakana, "ﾅﾂﾒ")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NameSearch, spaced_kanji, " 夏目　漱石 ")->Unit(benchmark::kMillisecond);

void BM_TitleSearch(benchmark::State& state, const char* text)
{
    runSearch(state, searchTitles, text);
}
BENCHMARK_CAPTURE(BM_TitleSearch, kanji, "銀河")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TitleSearch, common, "の")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TitleSearch, romaji, "ginga")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TitleSearch, romaji_hepburn, "shounen")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TitleSearch, romaji_long_vowel_short, "shonen")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TitleSearch, old_kanji, "銀河鐵道")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TitleSearch, full_width_romaji, "ＧＩＮＧＡ")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TitleSearch, half_width_katakana, "ｷﾞﾝｶﾞ")->Unit(benchmark::kMillisecond);
// "no" stands in the romaji of more than half the titles, and as の in
// their readings.
BENCHMARK_CAPTURE(BM_TitleSearch, common_romaji, "no")->Unit(benchmark::kMillisecond);

// What the searches cost a caller that keeps no index.
void BM_NameSearchUnindexed(benchmark::State& state, const char* text)
{
    runUnindexedSearch(state, searchAuthors, text);
}
BENCHMARK_CAPTURE(BM_NameSearchUnindexed, kanji, "夏目")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NameSearchUnindexed, romaji, "natsume")->Unit(benchmark::kMillisecond);

void BM_TitleSearchUnindexed(benchmark::State& state, const char* text)
{
    runUnindexedSearch(state, searchTitles, text);
}
BENCHMARK_CAPTURE(BM_TitleSearchUnindexed, kanji, "銀河")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TitleSearchUnindexed, common, "の")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TitleSearchUnindexed, romaji, "ginga")->Unit(benchmark::kMillisecond);

void BM_RecentWorks(benchmark::State& state)
{
    const StringGrid& catalogue = loadedCatalogue();
    StringGrid result = emptyResult();
    int found = 0;
    for (auto _ : state)
        found = listRecentWorks(catalogue, CatalogueColumn::Published, kCatalogueToday, result);
    state.counters["found"] = found;
}
BENCHMARK(BM_RecentWorks)->Unit(benchmark::kMillisecond);

// Removes the flag from the arguments if it is there.
bool takeFlag(int& argc, char** argv, std::string_view flag)
{
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == flag) {
            std::copy(argv + i + 1, argv + argc, argv + i);
            --argc;
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // The program loads its catalogue into memory it has never touched, and
    // on this kind of machine touching fresh pages is a large part of a load.
    // glibc would instead hand each repetition the large blocks the previous
    // one freed, already touched, and the figures would flatter every
    // benchmark that allocates. A fixed threshold keeps large blocks mapped
    // fresh and returned on free, so each repetition pays like the first.
    // --warm-memory leaves glibc's default, to see the difference.
    if (!takeFlag(argc, argv, "--warm-memory"))
        mallopt(M_MMAP_THRESHOLD, kFreshMemoryThreshold);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
