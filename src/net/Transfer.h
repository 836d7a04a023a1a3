#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace yomikura {

// What one GET asks for: the address, the file the body is written to as it
// arrives (or none, to have the body in memory), and the limits that keep a
// hostile or broken server from holding the program or filling the disk or
// the memory.
struct TransferRequest
{
    // A work archive is a few hundred kilobytes at most; the catalogue
    // archive about 2.5 MB. 64 MiB is far above either.
    static constexpr std::uint64_t kDefaultSizeCap = 64ULL * 1024 * 1024;
    static constexpr std::chrono::seconds kDefaultStallLimit{60};

    std::string url;
    // Empty: the body is kept in TransferResult::body instead of a file.
    std::filesystem::path target;
    // A transfer that receives nothing for this long fails.
    std::chrono::milliseconds stallLimit = kDefaultStallLimit;
    // A body larger than this fails, whether announced or received.
    std::uint64_t sizeCap = kDefaultSizeCap;
    // The caller's own work, done on the transferring thread while the
    // transfer waits on the network: each call does one short piece and
    // says whether it did any. Once it has none, the transfer sleeps until
    // the network wakes it. An exception leaves the transfer unfinished and
    // reaches the caller of get().
    std::function<bool()> whileWaiting;
};

enum class TransferStatus
{
    Ok,
    TargetNotWritable, // the body's file could not be created or written
    SchemeRefused,     // not http or https, first request or redirect; or a
                       // redirect from https to http
    ConnectFailed,     // no connection (refused, unreachable, time-out)
    TlsFailed,         // handshake or certificate verification
    HttpStatus,        // a final status other than 200
    TooManyRedirects,
    Stalled,   // nothing received for the stall limit
    TooLarge,  // over the size cap
    Cancelled, // the progress callback asked to stop
    Broken,    // any other failure of the transfer
};

struct TransferResult
{
    TransferStatus status = TransferStatus::Broken;
    long httpCode = 0;       // the final response's status, 0 without one
    std::uint64_t bytes = 0; // body bytes written
    std::string error;       // the transfer library's text, for logs and tests
    std::string body;        // the whole body of a successful transfer that named no target file

    bool ok() const noexcept { return status == TransferStatus::Ok; }
};

// Bytes received so far and the total when the server announced it. Return
// false to cancel the transfer at once. Called on the transferring thread.
using TransferProgress = std::function<bool(std::uint64_t received, std::optional<std::uint64_t> total)>;

// The seam between the commands and the network: the store run and the
// catalogue fetch take a Transport, so their steps can be tested without
// sockets while HttpClient is tested against a real local server.
class Transport
{
public:
    virtual ~Transport() = default;

    // Whether TLS can be used at all; a download tests it first.
    virtual bool tlsAvailable() const = 0;

    // GETs request.url into request.target, creating or emptying the file
    // first, or into the result's body when the request names no file. Never
    // throws for a failed transfer: the result says why.
    virtual TransferResult get(const TransferRequest& request, const TransferProgress& progress = {}) = 0;
};

// The one request header the program sends.
inline constexpr std::string_view kUserAgent = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) Lazarus Downloader";

} // namespace yomikura
