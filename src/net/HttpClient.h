#pragma once

#include "net/Transfer.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace yomikura {

// The Transport over libcurl. One easy handle and one multi handle live as
// long as the object and serve every get(), so successive downloads from one
// host share one connection and one TLS handshake. Not for use by two
// threads at once.
//
// Each get() drives its transfer through the multi handle, as
// curl_easy_perform would, and does the request's whileWaiting work in the
// moments it would otherwise sleep: a store run files one work while the
// next one's bytes are on their way.
//
// Each get() sends a GET with the one User-Agent header and nothing else of
// ours (no cookie, credential or proxy, environment proxies ignored), follows
// at most kMaxRedirects redirects over http and https only, gives up a
// connect after kConnectTimeout, and accepts a final status of 200 only. A
// request made over https is never redirected to http (SchemeRefused): what
// was asked for in confidence does not arrive in the clear.
// Certificates and host names are verified against the system's trusted
// certificates, or against the CA file given. A target file is made anew
// before the request: an existing file (or link) is removed, not written
// through.
//
// The stall limit is checked in libcurl's progress callback, which runs at
// least once a second while nothing arrives: a stall is noticed between the
// limit and about a second after it. The stall clock starts with the request,
// so a connect slower than the limit is a stall too.
class HttpClient : public Transport
{
public:
    static constexpr long kMaxRedirects = 10;
    static constexpr std::chrono::milliseconds kConnectTimeout{30000};

    // Trusts the certificates named by SSL_CERT_FILE when that is set, as
    // OpenSSL's own tools do, else the system's trusted certificates.
    HttpClient();
    // Trusts the certificates in caFile (PEM) in place of the default file.
    explicit HttpClient(std::filesystem::path caFile);
    ~HttpClient() override;

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    bool tlsAvailable() const override;
    TransferResult get(const TransferRequest& request, const TransferProgress& progress = {}) override;

    // Connections opened by this object's transfers so far; reused ones are
    // not counted again.
    long connectionsOpened() const noexcept { return m_connectionsOpened; }

private:
    struct CurlDeleter
    {
        void operator()(void* curl) const noexcept;
    };
    struct MultiDeleter
    {
        void operator()(void* multi) const noexcept;
    };

    // Holds the easy handle only during a get(); destroyed last.
    std::unique_ptr<void, MultiDeleter> m_multi;
    std::unique_ptr<void, CurlDeleter> m_curl;
    std::optional<std::filesystem::path> m_caFile;
    long m_connectionsOpened = 0;
};

} // namespace yomikura
