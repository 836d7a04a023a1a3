// Downloads of a store run against the local test web server over HTTPS:
// 200 works of about 20 KB each, the same 200 addresses in every iteration.
//
// BM_TransferFloor is the floor: a bare loop over one reused libcurl handle
// that keeps each body in memory and does nothing else. BM_HttpClientGets
// makes the same requests through HttpClient into a file, as a store run
// does. Each iteration is one run with a handle of its own, so it pays one
// connection and one TLS handshake, as a store run would.
//
// Rates are of real time: the work is mostly waiting on the network.
//
// The program starts the server itself (tests/server/start_server.sh, which
// needs python3 and openssl) in a temporary folder and stops it at exit.

#include "TestServer.h"
#include "net/HttpClient.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using namespace yomikura;

namespace {

constexpr int kWorks = 200;
constexpr std::size_t kWorkBytes = 20 * 1024;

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
    const std::filesystem::path& folder() const { return m_folder; }

private:
    void writeWorks()
    {
        const auto works = m_server->root() / "works";
        std::filesystem::create_directories(works);
        std::mt19937 random(20);
        for (int i = 0; i < kWorks; ++i) {
            // Sizes spread a little around 20 KB, as real work archives are.
            std::string bytes(kWorkBytes - 2048 + random() % 4096, '\0');
            for (char& byte : bytes)
                byte = static_cast<char>(random());
            const std::string name = "work" + std::to_string(i) + ".zip";
            std::ofstream(works / name, std::ios::binary) << bytes;
            m_urls.push_back(m_server->url("/works/" + name));
        }
    }

    std::filesystem::path m_folder;
    std::unique_ptr<test::TestServer> m_server;
    std::vector<std::string> m_urls;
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

void BM_TransferFloor(benchmark::State& state)
{
    const BenchServer& bench = benchServer();
    const std::string userAgent(kUserAgent);
    const std::string caFile = bench.server().caFile().string();
    std::string body;
    std::uint64_t bytes = 0;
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
    state.SetItemsProcessed(state.iterations() * kWorks);
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void BM_HttpClientGets(benchmark::State& state)
{
    const BenchServer& bench = benchServer();
    TransferRequest request;
    request.target = bench.folder() / "temp.zip";
    long connections = 0;
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        HttpClient client(bench.server().caFile());
        for (const std::string& url : bench.urls()) {
            request.url = url;
            const TransferResult result = client.get(request);
            if (!result.ok()) {
                state.SkipWithError(("download failed: " + url + ": " + result.error).c_str());
                return;
            }
            bytes += result.bytes;
        }
        connections += client.connectionsOpened();
    }
    state.SetItemsProcessed(state.iterations() * kWorks);
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["connections"] =
        benchmark::Counter(static_cast<double>(connections), benchmark::Counter::kAvgIterations);
}

} // namespace

BENCHMARK(BM_TransferFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HttpClientGets)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
