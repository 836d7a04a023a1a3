// Downloads of a store run against the local test web server over HTTPS:
// 200 work archives of about 20 KB each, the same 200 addresses in every
// iteration.
//
// BM_TransferFloor is the floor: a bare loop over one reused libcurl handle
// that keeps each body in memory and does nothing else. BM_HttpClientGets
// makes the same requests through HttpClient, into memory with a progress
// callback, as a store run does. BM_StoreWorks is the store run itself: each
// archive downloaded, unpacked and its text filed in a fresh library;
// BM_StoreWorksRecorded the same with the library's record written. Each
// iteration is one run with a handle of its own, so it pays one connection
// and one TLS handshake, as a store run would. The store run should stay
// within 1.3 times the floor, over one connection.
//
// BM_FileWorks is the filing side alone: the same 200 archives, held in
// memory, unpacked and filed one after another in a fresh library, and
// BM_FileFloor its floor: the same texts written straight to new files and
// renamed to the same places, nothing else.
//
// Rates are of real time: the work is mostly waiting on the network. Beside
// them, running_ms and waiting_ms are the measured thread's processor time
// and its time runnable but waiting for a processor, per iteration, as the
// scheduler accounts them: under load a run that needs more processor time
// also waits longer for it.
//
// The program starts the server itself (tests/server/start_server.sh, which
// needs python3 and openssl) in a temporary folder and stops it at exit.

#include "TestServer.h"
#include "ZipWriter.h"
#include "base/FileDescriptor.h"
#include "library/LibraryFolder.h"
#include "library/LibraryRecord.h"
#include "library/RecordLedger.h"
#include "library/StoreOutcome.h"
#include "library/StoreProgress.h"
#include "library/StoreRun.h"
#include "library/WorkDownloader.h"
#include "library/WorkFolder.h"
#include "net/HttpClient.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <vector>

using namespace yomikura;

namespace {

constexpr int kWorks = 200;
constexpr std::size_t kWorkBytes = 20 * 1024;
// The text of a real work (Shift_JIS, CR LF), which deflates to about 6 KB.
const std::filesystem::path kWorkText = std::filesystem::path(YOMIKURA_FIXTURES) / "works" / "mikan_sjis.txt";

std::string shellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

void runScript(const char* script, const std::filesystem::path& folder)
{
    const std::string command = "bash " +
                                shellQuoted(std::string(YOMIKURA_TEST_SERVER_SCRIPTS) + "/" + script) + " " +
                                shellQuoted(folder.string());
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("failed: " + command);
}

std::filesystem::path makeTemporaryFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "yomikura-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder");
    return pattern;
}

// The test web server with the 200 works below its root, for the program's
// lifetime.
class BenchServer
{
public:
    BenchServer()
        : m_folder(makeTemporaryFolder())
    {
        runScript("start_server.sh", m_folder);
        m_server = std::make_unique<test::TestServer>(m_folder);
        writeWorks();
    }
    ~BenchServer()
    {
        try {
            runScript("stop_server.sh", m_folder);
        } catch (const std::exception&) {
            // The server ends by itself when idle; nothing more to do here.
        }
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    BenchServer(const BenchServer&) = delete;
    BenchServer& operator=(const BenchServer&) = delete;

    const test::TestServer& server() const { return *m_server; }
    const std::vector<std::string>& urls() const { return m_urls; }
    const std::vector<std::string>& archives() const { return m_archives; }
    const std::vector<std::string>& texts() const { return m_texts; }
    const std::filesystem::path& folder() const { return m_folder; }

private:
    // Each archive holds the real text, padded with bytes that do not
    // deflate, so the archive comes to about 20 KB, as real work archives
    // do; sizes spread a little around that.
    void writeWorks()
    {
        const auto works = m_server->root() / "works";
        std::filesystem::create_directories(works);
        std::ifstream in(kWorkText, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (text.empty())
            throw std::runtime_error("cannot read " + kWorkText.string());
        std::mt19937 random(20);
        for (int i = 0; i < kWorks; ++i) {
            std::string padding(kWorkBytes - 2048 + random() % 4096 - kDeflatedTextBytes, '\0');
            for (char& byte : padding)
                byte = static_cast<char>(random());
            const std::string name = "work" + std::to_string(i) + ".zip";
            m_texts.push_back(text + padding);
            ZipWriter().add("work" + std::to_string(i) + ".txt", m_texts.back()).write(works / name);
            m_urls.push_back(m_server->url("/works/" + name));
            std::ifstream archive(works / name, std::ios::binary);
            m_archives.emplace_back(std::istreambuf_iterator<char>(archive),
                                    std::istreambuf_iterator<char>());
        }
    }

    static constexpr std::size_t kDeflatedTextBytes = 6 * 1024;

    std::filesystem::path m_folder;
    std::unique_ptr<test::TestServer> m_server;
    std::vector<std::string> m_urls;
    std::vector<std::string> m_archives;
    std::vector<std::string> m_texts;
};

const BenchServer& benchServer()
{
    static const BenchServer server;
    return server;
}

struct CurlDeleter
{
    void operator()(CURL* curl) const noexcept { curl_easy_cleanup(curl); }
};

std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// What the scheduler has accounted to the calling thread so far.
struct ThreadSchedule
{
    std::uint64_t runningNs = 0;
    std::uint64_t waitingNs = 0;

    static ThreadSchedule now()
    {
        ThreadSchedule schedule;
        std::ifstream("/proc/thread-self/schedstat") >> schedule.runningNs >> schedule.waitingNs;
        return schedule;
    }
};

// The scheduler's account of the measured parts of a benchmark's iterations.
class ScheduleCounters
{
public:
    void add(const ThreadSchedule& start, const ThreadSchedule& end)
    {
        m_runningNs += end.runningNs - start.runningNs;
        m_waitingNs += end.waitingNs - start.waitingNs;
    }

    void report(benchmark::State& state) const
    {
        state.counters["running_ms"] = milliseconds(m_runningNs);
        state.counters["waiting_ms"] = milliseconds(m_waitingNs);
    }

private:
    static benchmark::Counter milliseconds(std::uint64_t ns)
    {
        return benchmark::Counter(static_cast<double>(ns) / 1e6, benchmark::Counter::kAvgIterations);
    }

    std::uint64_t m_runningNs = 0;
    std::uint64_t m_waitingNs = 0;
};

// Processes that do nothing but spin, in the benchmark's own session, as a
// compile beside the program would; ended with the object.
class BusyProcesses
{
public:
    explicit BusyProcesses(int count)
    {
        for (int i = 0; i < count; ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                volatile std::uint64_t spins = 0;
                for (;;)
                    spins = spins + 1;
            }
            if (pid > 0)
                m_children.push_back(pid);
        }
    }
    ~BusyProcesses()
    {
        for (const pid_t pid : m_children) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    BusyProcesses(const BusyProcesses&) = delete;
    BusyProcesses& operator=(const BusyProcesses&) = delete;

private:
    std::vector<pid_t> m_children;
};

// Two busy processes share the machine with the measured runs.
constexpr int kBusyProcesses = 2;

void BM_TransferFloor(benchmark::State& state)
{
    const BenchServer& bench = benchServer();
    const std::string userAgent(kUserAgent);
    const std::string caFile = bench.server().caFile().string();
    std::string body;
    std::uint64_t bytes = 0;
    ScheduleCounters schedule;
    const ThreadSchedule start = ThreadSchedule::now();
    for (auto _ : state) {
        const std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
        curl_easy_setopt(curl.get(), CURLOPT_USERAGENT, userAgent.c_str());
        curl_easy_setopt(curl.get(), CURLOPT_CAINFO, caFile.c_str());
        curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, appendBody);
        curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body);
        for (const std::string& url : bench.urls()) {
            body.clear();
            curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
            long code = 0;
            if (curl_easy_perform(curl.get()) != CURLE_OK ||
                curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &code) != CURLE_OK || code != 200) {
                state.SkipWithError(("download failed: " + url).c_str());
                return;
            }
            bytes += body.size();
            benchmark::DoNotOptimize(body.data());
        }
    }
    schedule.add(start, ThreadSchedule::now());
    schedule.report(state);
    state.SetItemsProcessed(state.iterations() * kWorks);
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void BM_HttpClientGets(benchmark::State& state)
{
    const BenchServer& bench = benchServer();
    TransferRequest request;
    const TransferProgress progress = [](std::uint64_t, std::optional<std::uint64_t>) { return true; };
    long connections = 0;
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        HttpClient client(bench.server().caFile());
        for (const std::string& url : bench.urls()) {
            request.url = url;
            const TransferResult result = client.get(request, progress);
            if (!result.ok()) {
                state.SkipWithError(("download failed: " + url + ": " + result.error).c_str());
                return;
            }
            bytes += result.body.size();
        }
        connections += client.connectionsOpened();
    }
    state.SetItemsProcessed(state.iterations() * kWorks);
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["connections"] =
        benchmark::Counter(static_cast<double>(connections), benchmark::Counter::kAvgIterations);
}

std::vector<MarkedWork> markedWorks(const std::vector<std::string>& urls)
{
    std::vector<MarkedWork> works;
    for (std::size_t i = 0; i < urls.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        works.push_back({row, "作者" + std::to_string(i % 20), "作品" + std::to_string(i), "", urls[i],
                         std::to_string(10000 + i), "2024-01-01"});
    }
    return works;
}

// The library's record, as the window writes it in every run: opened on the
// run's thread, places each work and commits the run's rows after the flush.
// The record exists before the run, as the window's look at the library at
// start-up makes it.
enum class Record
{
    None,
    Written,
};

// A program folder of its own for one iteration, gone with the object.
// Made on a settled disk: the removal of the last iteration's library, and
// the discards it sets off, are flushed before the measured run begins, so
// they are not counted against it.
class FreshProgramFolder
{
public:
    explicit FreshProgramFolder(const std::filesystem::path& folder, Record record = Record::None)
        : m_folder(folder)
    {
        WorkFolder(m_folder).createHidden();
        if (record == Record::Written)
            LibraryRecord{WorkFolder(m_folder).libraryFolder()};
        const FileDescriptor parent(
            ::open(m_folder.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!parent.valid() || ::syncfs(parent.get()) != 0)
            throw std::runtime_error("cannot flush " + m_folder.parent_path().string());
    }
    ~FreshProgramFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    FreshProgramFolder(const FreshProgramFolder&) = delete;
    FreshProgramFolder& operator=(const FreshProgramFolder&) = delete;

    WorkFolder folders() const { return WorkFolder(m_folder); }

private:
    std::filesystem::path m_folder;
};

void storeWorksInto(benchmark::State& state, Record record)
{
    const BenchServer& bench = benchServer();
    const std::vector<MarkedWork> works = markedWorks(bench.urls());
    long connections = 0;
    int iteration = 0;
    ScheduleCounters schedule;
    for (auto _ : state) {
        state.PauseTiming();
        auto program = std::make_unique<FreshProgramFolder>(
            bench.folder() / ("program" + std::to_string(iteration++)), record);
        StoreProgress observer;
        state.ResumeTiming();

        const ThreadSchedule start = ThreadSchedule::now();
        HttpClient client(bench.server().caFile());
        std::optional<LibraryRecord> library;
        std::optional<RecordLedger> ledger;
        if (record == Record::Written) {
            library.emplace(program->folders().libraryFolder());
            ledger.emplace(*library);
        }
        const std::vector<WorkOutcome> outcomes = storeWorks(works, program->folders(), client, observer,
                                                             std::stop_token(), ledger ? &*ledger : nullptr);
        connections += client.connectionsOpened();
        // The window's run closes its record before it ends.
        ledger.reset();
        library.reset();
        schedule.add(start, ThreadSchedule::now());

        state.PauseTiming();
        for (const WorkOutcome& outcome : outcomes) {
            if (outcome.outcome != StoreOutcome::Stored) {
                state.SkipWithError(("not stored: " + outcome.work.url + ": " +
                                     std::string(outcomeName(outcome.outcome)) + " " + outcome.detail)
                                        .c_str());
                return;
            }
        }
        program.reset();
        state.ResumeTiming();
    }
    schedule.report(state);
    state.SetItemsProcessed(state.iterations() * kWorks);
    state.counters["connections"] =
        benchmark::Counter(static_cast<double>(connections), benchmark::Counter::kAvgIterations);
}

// The folders of every work made already, as the downloading side makes
// them before it hands a work over.
void makeWorkFolders(const LibraryFolder& library, const std::vector<MarkedWork>& works)
{
    for (const MarkedWork& work : works) {
        std::string error;
        if (!library.makeFolders(usualPath(work).parent_path(), error).valid())
            throw std::runtime_error("cannot make the folder of " + work.title + ": " + error);
    }
}

// Each iteration files all the works in a fresh library with every work's
// folder made already; fileAll says what went wrong, if anything did.
template<typename FileAll>
void fileIntoFreshLibraries(benchmark::State& state, const std::string& name, FileAll fileAll)
{
    const BenchServer& bench = benchServer();
    const std::vector<MarkedWork> works = markedWorks(bench.urls());
    int iteration = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto program =
            std::make_unique<FreshProgramFolder>(bench.folder() / (name + std::to_string(iteration++)));
        const LibraryFolder library(program->folders().programFolder());
        makeWorkFolders(library, works);
        state.ResumeTiming();

        if (const std::string error = fileAll(library, works); !error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }

        state.PauseTiming();
        program.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kWorks);
}

void BM_FileWorks(benchmark::State& state)
{
    fileIntoFreshLibraries(
        state, "filed", [](const LibraryFolder& library, const std::vector<MarkedWork>& works) {
            WorkDownloader unpacker(library);
            for (std::size_t i = 0; i < works.size(); ++i) {
                const DownloadResult filed =
                    unpacker.unpack(benchServer().archives()[i], FilingTarget{usualPath(works[i])});
                if (filed.outcome != StoreOutcome::Stored)
                    return "not stored: " + works[i].title + ": " + filed.detail;
            }
            return std::string();
        });
}

// Each text written whole to a new file in the work folder and renamed to
// the work's place: what filing a work cannot do without.
void BM_FileFloor(benchmark::State& state)
{
    fileIntoFreshLibraries(
        state, "floor", [](const LibraryFolder& library, const std::vector<MarkedWork>& works) {
            std::string error;
            const FileDescriptor workFolder = library.openWorkFolder(error);
            for (std::size_t i = 0; i < works.size(); ++i) {
                const std::string& text = benchServer().texts()[i];
                FileDescriptor file(
                    ::openat(workFolder.get(), "work.txt", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
                const bool written = file.valid() && ::write(file.get(), text.data(), text.size()) ==
                                                         static_cast<ssize_t>(text.size());
                if (!written || !file.close() ||
                    ::renameat2(workFolder.get(), "work.txt", library.descriptor(),
                                usualPath(works[i]).c_str(), RENAME_NOREPLACE) != 0)
                    return std::string("cannot write a text");
            }
            return std::string();
        });
}

void BM_StoreWorks(benchmark::State& state)
{
    storeWorksInto(state, Record::None);
}

// The same run as the window makes it, with the library's record written.
void BM_StoreWorksRecorded(benchmark::State& state)
{
    storeWorksInto(state, Record::Written);
}

// The floor and the store run again while two processes spin beside them;
// with --benchmark_enable_random_interleaving their repetitions are
// interleaved with the quiet ones, so both meet the same machine.
void BM_TransferFloorBusy(benchmark::State& state)
{
    const BusyProcesses busy(kBusyProcesses);
    BM_TransferFloor(state);
}

void BM_StoreWorksBusy(benchmark::State& state)
{
    const BusyProcesses busy(kBusyProcesses);
    BM_StoreWorks(state);
}

} // namespace

BENCHMARK(BM_TransferFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HttpClientGets)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StoreWorks)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StoreWorksRecorded)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FileWorks)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FileFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TransferFloorBusy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StoreWorksBusy)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
