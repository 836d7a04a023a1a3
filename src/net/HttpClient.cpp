#include "net/HttpClient.h"

#include "base/AsciiText.h"

#include <curl/curl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace yomikura {

namespace {

constexpr const char* kAllowedProtocols = "http,https";
// A download asked over TLS is never redirected into the clear.
constexpr const char* kProtocolsAfterHttps = "https";

void initialiseLibcurl()
{
    // curl_global_init is not thread-safe; a function-local static makes the
    // first client's call the only one, whichever thread makes it.
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (initialised != CURLE_OK)
        throw std::runtime_error(std::string("libcurl: ") + curl_easy_strerror(initialised));
}

std::optional<std::filesystem::path> caFileFromEnvironment()
{
    const char* file = std::getenv("SSL_CERT_FILE");
    if (file == nullptr || *file == '\0')
        return std::nullopt;
    return std::filesystem::path(file);
}

struct FileCloser
{
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A fresh file rather than a truncated one: ext4 writes out the new data of
// a file truncated to zero when it is closed (auto_da_alloc), which costs
// milliseconds per download in a run that rewrites one archive per work.
// unlink refuses a folder, which fopen then reports.
File createEmpty(const std::filesystem::path& target)
{
    ::unlink(target.c_str());
    return File(std::fopen(target.c_str(), "wb"));
}

bool isHttps(std::string_view url)
{
    return ascii::startsWithNoCase(url, "https://");
}

// libcurl would guess "http" for an address without a scheme, which would
// fetch something other than the address given; only an explicit http or
// https address is fetched. libcurl's protocol lists then hold redirects to
// the same two, and those of an https address to https alone.
bool hasHttpScheme(std::string_view url)
{
    return ascii::startsWithNoCase(url, "http://") || isHttps(url);
}

TransferResult failure(TransferStatus status, std::string error)
{
    TransferResult result;
    result.status = status;
    result.error = std::move(error);
    return result;
}

long responseCode(CURL* curl)
{
    long code = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

// What the callbacks of one transfer share with get().
struct TransferState
{
    CURL* curl;
    std::FILE* file; // null when the body is kept in memory
    std::string& body;
    const TransferRequest& request;
    const TransferProgress& progress;
    std::chrono::steady_clock::time_point lastActivity = std::chrono::steady_clock::now();
    curl_off_t lastReceived = 0;
    std::uint64_t written = 0;
    // Bodies of responses other than 200 are read past, so the connection
    // stays usable, but never written to the target.
    std::uint64_t discarded = 0;
    // Set when a callback stopped the transfer, since libcurl then reports
    // only that a callback did.
    std::optional<TransferStatus> stoppedAs{};
    std::string stopReason{};
    std::exception_ptr callbackException{};

    void stop(TransferStatus status, std::string reason)
    {
        stoppedAs = status;
        stopReason = std::move(reason);
    }
};

std::string capText(std::uint64_t cap)
{
    return "the body is larger than the cap of " + std::to_string(cap) + " bytes";
}

std::size_t discardBody(TransferState& state, std::size_t count, long code)
{
    state.discarded += count;
    if (state.discarded <= state.request.sizeCap)
        return count;
    state.stop(TransferStatus::HttpStatus, "HTTP status " + std::to_string(code));
    return 0;
}

// The announced length is below the cap here, so reserving it is safe and
// spares the copies of a growing string.
void keepInMemory(std::string& body, std::string_view data, curl_off_t announced)
{
    if (body.empty() && announced > 0)
        body.reserve(static_cast<std::size_t>(announced));
    body.append(data);
}

std::size_t writeBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto& state = *static_cast<TransferState*>(user);
    const std::size_t bytes = size * count;
    if (const long code = responseCode(state.curl); code != 200)
        return discardBody(state, bytes, code);

    curl_off_t announced = -1;
    curl_easy_getinfo(state.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    const bool announcedTooLarge =
        announced > 0 && static_cast<std::uint64_t>(announced) > state.request.sizeCap;
    if (announcedTooLarge || state.written + bytes > state.request.sizeCap) {
        state.stop(TransferStatus::TooLarge, capText(state.request.sizeCap));
        return 0;
    }
    if (state.file == nullptr) {
        keepInMemory(state.body, std::string_view(data, bytes), announced);
    } else if (std::fwrite(data, 1, bytes, state.file) != bytes) {
        state.stop(TransferStatus::TargetNotWritable,
                   "cannot write " + state.request.target.string() + ": " + std::strerror(errno));
        return 0;
    }
    state.written += bytes;
    return bytes;
}

bool stalled(TransferState& state, curl_off_t received)
{
    const auto now = std::chrono::steady_clock::now();
    if (received != state.lastReceived) {
        state.lastReceived = received;
        state.lastActivity = now;
        return false;
    }
    return now - state.lastActivity >= state.request.stallLimit;
}

bool cancelled(TransferState& state, curl_off_t total)
{
    if (!state.progress)
        return false;
    std::optional<std::uint64_t> announced;
    if (total > 0 && responseCode(state.curl) == 200)
        announced = static_cast<std::uint64_t>(total);
    try {
        return !state.progress(state.written, announced);
    } catch (...) {
        // An exception must not cross libcurl's C frames; get() rethrows it.
        state.callbackException = std::current_exception();
        return true;
    }
}

int onProgress(void* user, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t)
{
    auto& state = *static_cast<TransferState*>(user);
    if (stalled(state, received)) {
        state.stop(TransferStatus::Stalled,
                   "nothing received for " + std::to_string(state.request.stallLimit.count()) + " ms");
        return 1;
    }
    if (cancelled(state, total)) {
        state.stop(TransferStatus::Cancelled, "cancelled");
        return 1;
    }
    return 0;
}

TransferStatus statusOf(CURLcode code)
{
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
        return TransferStatus::SchemeRefused;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT: // only the connect time-out is set
        return TransferStatus::ConnectFailed;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_USE_SSL_FAILED:
        return TransferStatus::TlsFailed;
    case CURLE_TOO_MANY_REDIRECTS:
        return TransferStatus::TooManyRedirects;
    case CURLE_FILESIZE_EXCEEDED:
        return TransferStatus::TooLarge;
    case CURLE_WRITE_ERROR:
        return TransferStatus::TargetNotWritable;
    case CURLE_ABORTED_BY_CALLBACK:
        return TransferStatus::Cancelled;
    default:
        return TransferStatus::Broken;
    }
}

// Every option of one request. Returns the first option libcurl refused:
// one it does not know would leave a limit unset, so the request is not sent.
CURLcode configure(CURL* curl, TransferState& state, const std::optional<std::filesystem::path>& caFile,
                   char* errorText)
{
    const std::string userAgent(kUserAgent);
    const CURLcode results[] = {
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText),
        curl_easy_setopt(curl, CURLOPT_URL, state.request.url.c_str()),
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L),
        curl_easy_setopt(curl, CURLOPT_USERAGENT, userAgent.c_str()),
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L),
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, HttpClient::kMaxRedirects),
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(HttpClient::kConnectTimeout.count())),
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, kAllowedProtocols),
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR,
                         isHttps(state.request.url) ? kProtocolsAfterHttps : kAllowedProtocols),
        // An empty proxy overrides http_proxy and friends from the environment.
        curl_easy_setopt(curl, CURLOPT_PROXY, ""),
        curl_easy_setopt(curl, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED)),
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L),
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L),
        caFile ? curl_easy_setopt(curl, CURLOPT_CAINFO, caFile->c_str()) : CURLE_OK,
        // Transfers may run off the main thread; signals would reach the wrong one.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L),
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody),
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &state),
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L),
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress),
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &state),
    };
    for (const CURLcode result : results) {
        if (result != CURLE_OK)
            return result;
    }
    return CURLE_OK;
}

// libcurl says only that a protocol is disabled; this says which address
// broke the rule.
std::string refusedRedirectText(CURL* curl)
{
    char* url = nullptr;
    curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &url);
    return std::string("an https download is redirected to https addresses only, not to ") +
           (url != nullptr ? url : "another scheme");
}

TransferResult resultOf(CURLcode code, const TransferState& state, const char* errorText)
{
    TransferResult result;
    result.httpCode = responseCode(state.curl);
    result.bytes = state.written;
    if (state.stoppedAs) {
        result.status = *state.stoppedAs;
        result.error = state.stopReason;
    } else if (code != CURLE_OK) {
        result.status = statusOf(code);
        result.error = *errorText != '\0' ? errorText : curl_easy_strerror(code);
        if (result.status == TransferStatus::SchemeRefused && isHttps(state.request.url))
            result.error = refusedRedirectText(state.curl);
    } else if (result.httpCode != 200) {
        result.status = TransferStatus::HttpStatus;
        result.error = "HTTP status " + std::to_string(result.httpCode);
    } else {
        result.status = TransferStatus::Ok;
    }
    return result;
}

// Buffered bytes reach the disk only here, so a full disk may show first now.
void closeTarget(File file, const std::filesystem::path& target, TransferResult& result)
{
    if (std::fclose(file.release()) != 0 && result.ok()) {
        result.status = TransferStatus::TargetNotWritable;
        result.error = "cannot write " + target.string() + ": " + std::strerror(errno);
    }
}

// Leaves the handle without pointers into a finished get()'s stack, while
// the connections the multi handle keeps, the DNS cache and the TLS sessions
// stay for the next one.
class HandleReset
{
public:
    explicit HandleReset(CURL* curl)
        : m_curl(curl)
    {
    }
    ~HandleReset() { curl_easy_reset(m_curl); }
    HandleReset(const HandleReset&) = delete;
    HandleReset& operator=(const HandleReset&) = delete;

private:
    CURL* m_curl;
};

// How long a transfer sleeps at most before its progress callback runs
// again, as in curl_easy_perform: the stall limit is checked there.
constexpr int kPollMs = 1000;

// The easy handle's time in the multi handle, for one transfer.
class MultiMembership
{
public:
    MultiMembership(CURLM* multi, CURL* curl)
        : m_multi(multi)
        , m_curl(curl)
        , m_added(curl_multi_add_handle(multi, curl) == CURLM_OK)
    {
    }
    ~MultiMembership()
    {
        if (m_added)
            curl_multi_remove_handle(m_multi, m_curl);
    }
    MultiMembership(const MultiMembership&) = delete;
    MultiMembership& operator=(const MultiMembership&) = delete;

    bool added() const noexcept { return m_added; }

private:
    CURLM* m_multi;
    CURL* m_curl;
    bool m_added;
};

CURLcode easyCodeOf(CURLMcode code)
{
    return code == CURLM_OUT_OF_MEMORY ? CURLE_OUT_OF_MEMORY : CURLE_FAILED_INIT;
}

// The loop of curl_easy_perform, with the caller's work in place of its
// sleep for as long as there is any.
CURLcode perform(CURLM* multi, CURL* curl, const std::function<bool()>& whileWaiting)
{
    const MultiMembership membership(multi, curl);
    if (!membership.added())
        return CURLE_FAILED_INIT;
    for (;;) {
        int running = 0;
        if (const CURLMcode code = curl_multi_perform(multi, &running); code != CURLM_OK)
            return easyCodeOf(code);
        if (running == 0)
            break;
        if (whileWaiting && whileWaiting())
            continue;
        if (const CURLMcode code = curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr); code != CURLM_OK)
            return easyCodeOf(code);
    }
    int queued = 0;
    while (const CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == curl)
            return message->data.result;
    }
    return CURLE_FAILED_INIT;
}

} // namespace

void HttpClient::CurlDeleter::operator()(void* curl) const noexcept
{
    curl_easy_cleanup(curl);
}

void HttpClient::MultiDeleter::operator()(void* multi) const noexcept
{
    curl_multi_cleanup(multi);
}

HttpClient::HttpClient()
    : HttpClient(std::filesystem::path())
{
    m_caFile = caFileFromEnvironment();
}

HttpClient::HttpClient(std::filesystem::path caFile)
{
    initialiseLibcurl();
    m_multi.reset(curl_multi_init());
    m_curl.reset(curl_easy_init());
    if (!m_multi || !m_curl)
        throw std::runtime_error("libcurl: cannot create a transfer handle");
    if (!caFile.empty())
        m_caFile = std::move(caFile);
}

HttpClient::~HttpClient() = default;

bool HttpClient::tlsAvailable() const
{
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    return info != nullptr && (info->features & CURL_VERSION_SSL) != 0;
}

TransferResult HttpClient::get(const TransferRequest& request, const TransferProgress& progress)
{
    const bool inMemory = request.target.empty();
    File file = inMemory ? File() : createEmpty(request.target);
    if (!inMemory && !file) {
        return failure(TransferStatus::TargetNotWritable,
                       "cannot create " + request.target.string() + ": " + std::strerror(errno));
    }
    if (!hasHttpScheme(request.url))
        return failure(TransferStatus::SchemeRefused, "only http and https addresses are fetched");

    CURL* curl = m_curl.get();
    const HandleReset reset(curl);
    std::string body;
    TransferState state{curl, file.get(), body, request, progress};
    char errorText[CURL_ERROR_SIZE] = "";
    if (const CURLcode refused = configure(curl, state, m_caFile, errorText); refused != CURLE_OK)
        return failure(TransferStatus::Broken, std::string("libcurl: ") + curl_easy_strerror(refused));

    const CURLcode code = perform(m_multi.get(), curl, request.whileWaiting);
    if (state.callbackException)
        std::rethrow_exception(state.callbackException);
    long opened = 0;
    curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &opened);
    m_connectionsOpened += opened;

    TransferResult result = resultOf(code, state, errorText);
    if (!inMemory)
        closeTarget(std::move(file), request.target, result);
    else if (result.ok())
        result.body = std::move(body);
    return result;
}

} // namespace yomikura
