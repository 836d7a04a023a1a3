/*
 * Tests HttpClient::get against one shared local TestServer over http and https. They cover bodies
 * written to a target file or kept in memory, request headers, final status, redirects and refused
 * schemes, proxies and certificate trust, stall and size limits, progress and cancellation, the
 * caller's work while a transfer waits, unwritable targets, and connection reuse. The
 * HttpClientTest fixture gives each test a fresh TempFolder whose target.zip receives every
 * request, and a client that trusts the server's CA file. Parameterised suites take small case
 * structs, and their PrintTo overloads and name lambdas give each case a readable name. Where a
 * test must prove that an address was never asked for, it tags the URL with uniqueTag and asks the
 * server how many connections carried that tag.
 */
#include "net/HttpClient.h"

#include "../catalogue/TempFolder.h"
#include "TestServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <netinet/in.h>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <vector>

using namespace yomikura;
using yomikura::test::percentEncode;
using yomikura::test::ServedFolder;
using yomikura::test::SocketHandle;
using yomikura::test::TestServer;

namespace yomikura {

// Failures name the status, not its number.
void PrintTo(TransferStatus status, std::ostream* os)
{
    // Indexed by the status's integer value, so these 11 names must stay in the order of
    // TransferStatus's enumerators.
    static const char* const kNames[] = {
        "Ok",        "TargetNotWritable", "SchemeRefused",    "ConnectFailed",
        "TlsFailed", "HttpStatus",        "TooManyRedirects", "Stalled",
        "TooLarge",  "Cancelled",         "Broken",
    };
    *os << kNames[static_cast<int>(status)];
}

} // namespace yomikura

namespace {

// The one server instance that every test in this file shares.
const TestServer& server()
{
    return TestServer::instance();
}

// Read in binary mode, so every byte compares as sent; a missing file reads as an empty string.
std::string readFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Seeded with the size, so a given size gives the same bytes on every run: the two 3 MB cases
// serve identical bodies.
std::string randomBytes(std::size_t size)
{
    std::mt19937 random(static_cast<unsigned>(size));
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

// The 256 byte values in order, NUL, CR and LF among them, so any text-mode handling along the way
// would alter the body.
std::string allByteValues()
{
    std::string bytes;
    for (int value = 0; value < 256; ++value)
        bytes += static_cast<char>(value);
    return bytes;
}

// A port nobody listens on: bound by the system's choice, then closed.
int closedPort()
{
    // The zeroed address leaves the port at 0, which lets bind take a free port; getsockname then
    // reads back which one.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    {
        const SocketHandle socket(::socket(AF_INET, SOCK_STREAM, 0));
        if (::bind(socket.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(socket.fd(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot find a free port");
    }
    // The socket has been closed at the end of the block, and it never listened, so a connection
    // to this port is refused.
    return ntohs(address.sin_port);
}

// Sets or clears an environment variable for one test, then puts it back.
class EnvironmentVariable
{
public:
    // The old value is captured before it is overwritten, so the destructor can restore it;
    // nullopt means the variable is left unset.
    EnvironmentVariable(std::string name, const std::optional<std::string>& value)
        : m_name(std::move(name))
    {
        if (const char* old = std::getenv(m_name.c_str()))
            m_old = old;
        assign(value);
    }
    ~EnvironmentVariable() { assign(m_old); }
    // Copies are deleted so that no second object restores the old value a second time.
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    void assign(const std::optional<std::string>& value) const
    {
        if (value)
            ::setenv(m_name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }

    std::string m_name;
    std::optional<std::string> m_old;
};

class HttpClientTest : public ::testing::Test
{
protected:
    // Every request goes through a client that trusts the test CA, unless a
    // test makes its own.
    TransferResult get(const std::string& url, const TransferProgress& progress = {})
    {
        // Goes through the fixture's client, so connections and trust carry over between calls
        // within one test.
        return client.get(request(url), progress);
    }

    TransferRequest request(const std::string& url) const
    {
        // Every request writes to the fixture's target.zip unless a test clears target, which
        // keeps the body in memory.
        TransferRequest request;
        request.url = url;
        request.target = target;
        return request;
    }

    // A tag of this test's own for the server's connection count.
    static std::string uniqueTag()
    {
        // The random number keeps the tag distinct when the same test runs again against the same
        // server process, whose counts would otherwise include the earlier run.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        return std::string(info->test_suite_name()) + "." + info->name() + "." +
               std::to_string(std::random_device()());
    }

    TempFolder folder;
    // Members are initialised in declaration order, so folder already exists when target is built
    // from it.
    const std::filesystem::path target = folder.path() / "target.zip";
    // Built with the test server's CA file, so certificates signed by that CA are trusted.
    HttpClient client{server().caFile()};
};

// ---- Bodies --------------------------------------------------------------

struct BodyCase
{
    std::string name;
    bool https;
    std::string body;
};

void PrintTo(const BodyCase& c, std::ostream* os)
{
    *os << c.name;
}

class HttpClientBody
    : public HttpClientTest
    , public ::testing::WithParamInterface<BodyCase>
{
};

TEST_P(HttpClientBody, ArrivesInTheTargetByteForByte)
{
    const BodyCase& c = GetParam();
    const ServedFolder served("body");
    served.write("work.zip", c.body);
    // The old contents are longer than the empty and every-byte bodies, so a client that wrote
    // without truncating would leave trailing bytes and fail the comparison.
    std::ofstream(target) << "an older download, longer than some of the bodies";

    const TransferResult result = get(served.url("work.zip", c.https));

    EXPECT_EQ(result.status, TransferStatus::Ok) << result.error;
    EXPECT_EQ(result.httpCode, 200);
    EXPECT_EQ(result.bytes, c.body.size());
    // A plain == in EXPECT_TRUE keeps a failure from printing megabytes of both strings.
    EXPECT_TRUE(readFile(target) == c.body) << "the target differs from the served file";
}

// A request without a target keeps the body in the result instead.
TEST_P(HttpClientBody, ArrivesInMemoryByteForByte)
{
    const BodyCase& c = GetParam();
    const ServedFolder served("body");
    served.write("work.zip", c.body);
    TransferRequest inMemory = request(served.url("work.zip", c.https));
    // An empty target is what asks the client to keep the body in memory.
    inMemory.target.clear();

    const TransferResult result = client.get(inMemory);

    EXPECT_EQ(result.status, TransferStatus::Ok) << result.error;
    EXPECT_EQ(result.bytes, c.body.size());
    EXPECT_TRUE(result.body == c.body) << "the body differs from the served file";
    EXPECT_FALSE(std::filesystem::exists(target));
}

INSTANTIATE_TEST_SUITE_P(Bodies, HttpClientBody,
                         ::testing::Values(BodyCase{"https_every_byte_value", true, allByteValues()},
                                           BodyCase{"http_every_byte_value", false, allByteValues()},
                                           BodyCase{"https_empty", true, ""},
                                           BodyCase{"http_empty", false, ""},
                                           BodyCase{"https_3_MB", true, randomBytes(3 * 1024 * 1024 + 7)},
                                           BodyCase{"http_3_MB", false, randomBytes(3 * 1024 * 1024 + 7)}),
                         [](const auto& info) { return info.param.name; });

// ---- Request headers -----------------------------------------------------

std::map<std::string, std::string> headersOf(const std::string& echo)
{
    std::map<std::string, std::string> headers;
    std::istringstream lines(echo);
    std::string line;
    std::getline(lines, line); // the request line
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto colon = line.find(": ");
        if (colon != std::string::npos)
            headers[line.substr(0, colon)] = line.substr(colon + 2);
    }
    return headers;
}

struct HeaderCase
{
    std::string name;
    bool https;
    bool throughRedirect;
};

void PrintTo(const HeaderCase& c, std::ostream* os)
{
    *os << c.name;
}

class HttpClientHeaders
    : public HttpClientTest
    , public ::testing::WithParamInterface<HeaderCase>
{
};

// libcurl's own Host and Accept, our User-Agent, and nothing else: no
// cookie, credential, proxy header or compression request.
TEST_P(HttpClientHeaders, AreTheUserAgentAndLibcurlsBareMinimum)
{
    const HeaderCase& c = GetParam();
    // Through a redirect, the echoed request must be the one made to /headers, with the same three
    // headers.
    const std::string url = c.throughRedirect
                                ? server().url("/redirect?to=" + percentEncode("/headers"), c.https)
                                : server().url("/headers", c.https);

    const TransferResult result = get(url);

    ASSERT_EQ(result.status, TransferStatus::Ok) << result.error;
    // The /headers address answers with the request it received, so the target holds the echoed
    // request.
    const std::string echo = readFile(target);
    EXPECT_EQ(echo.substr(0, echo.find("\r\n")), "GET /headers HTTP/1.1");
    const auto headers = headersOf(echo);
    ASSERT_EQ(headers.count("User-Agent"), 1U) << echo;
    EXPECT_EQ(headers.at("User-Agent"), kUserAgent);
    // Comparing the set of names catches any extra header, not just a missing one.
    std::set<std::string> names;
    for (const auto& [name, value] : headers)
        names.insert(name);
    EXPECT_EQ(names, (std::set<std::string>{"Accept", "Host", "User-Agent"})) << echo;
}

INSTANTIATE_TEST_SUITE_P(Headers, HttpClientHeaders,
                         ::testing::Values(HeaderCase{"https", true, false}, HeaderCase{"http", false, false},
                                           HeaderCase{"https_after_a_redirect", true, true},
                                           HeaderCase{"http_after_a_redirect", false, true}),
                         [](const auto& info) { return info.param.name; });

// ---- Final status --------------------------------------------------------

class HttpClientFinalStatus
    : public HttpClientTest
    , public ::testing::WithParamInterface<long>
{
};

// Only 200 is a download; the target is emptied all the same and no error
// page is written into it.
TEST_P(HttpClientFinalStatus, OtherThan200Fails)
{
    const long code = GetParam();
    // After a status other than 200 the target is still there but truncated to nothing.
    std::ofstream(target) << "an older download";

    const TransferResult result = get(server().url("/status/" + std::to_string(code)));

    EXPECT_EQ(result.status, TransferStatus::HttpStatus) << result.error;
    EXPECT_EQ(result.httpCode, code);
    EXPECT_EQ(result.bytes, 0U);
    EXPECT_TRUE(std::filesystem::exists(target));
    EXPECT_EQ(std::filesystem::file_size(target), 0U);
}

TEST_P(HttpClientFinalStatus, OtherThan200GivesNoBodyInMemory)
{
    // The body of an error response is not kept in memory either.
    TransferRequest inMemory = request(server().url("/status/" + std::to_string(GetParam())));
    inMemory.target.clear();

    const TransferResult result = client.get(inMemory);

    EXPECT_EQ(result.status, TransferStatus::HttpStatus) << result.error;
    EXPECT_EQ(result.body, "");
}

// 302 without a Location header is not followed, so it is the final status.
INSTANTIATE_TEST_SUITE_P(Codes, HttpClientFinalStatus,
                         ::testing::Values(404L, 403L, 500L, 503L, 204L, 206L, 302L),
                         [](const auto& info) { return "status_" + std::to_string(info.param); });

// ---- Redirects -----------------------------------------------------------

struct RedirectCase
{
    std::string name;
    int code;
    bool fromHttps;
    bool toHttps;
    bool relative;
};

void PrintTo(const RedirectCase& c, std::ostream* os)
{
    *os << c.name;
}

class HttpClientRedirect
    : public HttpClientTest
    , public ::testing::WithParamInterface<RedirectCase>
{
};

TEST_P(HttpClientRedirect, EndsWithTheTargetsBody)
{
    // A relative redirect passes only the path, so the client must resolve it against the address
    // that redirected.
    const RedirectCase& c = GetParam();
    const ServedFolder served("redirect");
    const std::string body = randomBytes(5000);
    served.write("work.zip", body);
    const std::string to = c.relative ? served.urlPath("work.zip") : served.url("work.zip", c.toHttps);
    // The target address is percent-encoded so its own ? and & do not merge into the redirect's
    // query.
    const std::string url =
        server().url("/redirect?to=" + percentEncode(to) + "&code=" + std::to_string(c.code), c.fromHttps);

    const TransferResult result = get(url);

    EXPECT_EQ(result.status, TransferStatus::Ok) << result.error;
    EXPECT_EQ(result.httpCode, 200);
    EXPECT_TRUE(readFile(target) == body);
}

INSTANTIATE_TEST_SUITE_P(Redirects, HttpClientRedirect,
                         ::testing::Values(RedirectCase{"http_to_https_302", 302, false, true, false},
                                           RedirectCase{"http_to_http_302", 302, false, false, false},
                                           RedirectCase{"https_to_https_302", 302, true, true, false},
                                           RedirectCase{"https_301", 301, true, true, false},
                                           RedirectCase{"https_303", 303, true, true, false},
                                           RedirectCase{"https_307", 307, true, true, false},
                                           RedirectCase{"https_308", 308, true, true, false},
                                           RedirectCase{"relative_302", 302, true, true, true}),
                         [](const auto& info) { return info.param.name; });

// A download asked over https never goes on in the clear, however many
// https hops come first: the http address is not even asked.
struct DowngradeCase
{
    std::string name;
    int code;
    int httpsHops; // redirects from https to https before the one to http
};

void PrintTo(const DowngradeCase& c, std::ostream* os)
{
    *os << c.name;
}

class HttpClientDowngrade
    : public HttpClientTest
    , public ::testing::WithParamInterface<DowngradeCase>
{
protected:
    // An https address whose redirects end at the served work.zip over http,
    // tagged so the server can say whether it was ever asked for.
    static std::string downgradingUrl(const ServedFolder& served, const std::string& tag, int code,
                                      int httpsHops)
    {
        // The tag travels in the http address's query, so a request to it would be counted under
        // the tag.
        const std::string http = served.url("work.zip", false) + "?tag=" + percentEncode(tag);
        std::string url =
            server().url("/redirect?to=" + percentEncode(http) + "&code=" + std::to_string(code));
        // Each pass wraps the address so far in one more redirect: httpsHops 2 gives three
        // redirects, the last of them to http.
        for (int hop = 0; hop < httpsHops; ++hop)
            url = server().url("/redirect?to=" + percentEncode(url));
        return url;
    }
};

TEST_P(HttpClientDowngrade, IsRefusedBeforeTheHttpAddressIsAsked)
{
    const DowngradeCase& c = GetParam();
    const ServedFolder served("downgrade");
    served.write("work.zip", randomBytes(5000));
    const std::string tag = uniqueTag();

    const TransferResult result = get(downgradingUrl(served, tag, c.code, c.httpsHops));

    EXPECT_EQ(result.status, TransferStatus::SchemeRefused) << result.error;
    EXPECT_THAT(result.error, ::testing::HasSubstr("https"));
    // The error must name both the scheme that was required and the http address that was refused.
    EXPECT_THAT(result.error, ::testing::HasSubstr(served.url("work.zip", false)));
    EXPECT_EQ(result.bytes, 0U);
    EXPECT_EQ(std::filesystem::file_size(target), 0U);
    EXPECT_EQ(server().connectionsTagged(tag), 0) << "the http address was asked for";
}

INSTANTIATE_TEST_SUITE_P(Redirects, HttpClientDowngrade,
                         ::testing::Values(DowngradeCase{"https_to_http_301", 301, 0},
                                           DowngradeCase{"https_to_http_302", 302, 0},
                                           DowngradeCase{"https_to_http_307", 307, 0},
                                           DowngradeCase{"https_to_http_308", 308, 0},
                                           DowngradeCase{"after_two_https_hops", 302, 2}),
                         [](const auto& info) { return info.param.name; });

// The rule goes with each request's own scheme: one client refuses the
// downgrade, then follows a redirect between http addresses, then refuses
// again.
TEST_F(HttpClientTest, RedirectRulesFollowEachRequestsScheme)
{
    // One client, three requests: refused, followed, refused, so the refusal cannot come from
    // state left by an earlier request.
    const ServedFolder served("downgrade");
    const std::string body = randomBytes(5000);
    served.write("work.zip", body);
    const std::string httpWork = served.url("work.zip", false);
    const std::string fromHttps = server().url("/redirect?to=" + percentEncode(httpWork), true);
    const std::string fromHttp = server().url("/redirect?to=" + percentEncode(httpWork), false);

    EXPECT_EQ(get(fromHttps).status, TransferStatus::SchemeRefused);

    const TransferResult followed = get(fromHttp);
    EXPECT_EQ(followed.status, TransferStatus::Ok) << followed.error;
    EXPECT_TRUE(readFile(target) == body);

    EXPECT_EQ(get(fromHttps).status, TransferStatus::SchemeRefused);
    // The third request's refusal empties the target that the second request filled.
    EXPECT_EQ(std::filesystem::file_size(target), 0U);
}

TEST_F(HttpClientTest, FollowsTenRedirectsButNotEleven)
{
    // Ten hops end at the body; eleven exceed what the client follows.
    const TransferResult ten = get(server().url("/redirect-chain?hops=10"));
    EXPECT_EQ(ten.status, TransferStatus::Ok) << ten.error;
    EXPECT_EQ(readFile(target), "arrived\n");

    const TransferResult eleven = get(server().url("/redirect-chain?hops=11"));
    EXPECT_EQ(eleven.status, TransferStatus::TooManyRedirects) << eleven.error;
}

TEST_F(HttpClientTest, RedirectLoopEndsAsTooManyRedirects)
{
    const TransferResult result = get(server().url("/redirect-loop"));

    EXPECT_EQ(result.status, TransferStatus::TooManyRedirects) << result.error;
    // The code reported is that of the last response seen, the redirect that was not followed.
    EXPECT_EQ(result.httpCode, 302);
}

// ---- Schemes -------------------------------------------------------------

// The addresses are made when the test runs: listing the tests must not
// need the server.
struct SchemeCase
{
    std::string name;
    // A function, so ports are read only when a test runs and not when test names are listed.
    std::function<std::string()> url;
};

void PrintTo(const SchemeCase& c, std::ostream* os)
{
    *os << c.name;
}

class HttpClientRefusedScheme
    : public HttpClientTest
    , public ::testing::WithParamInterface<SchemeCase>
{
};

TEST_P(HttpClientRefusedScheme, IsNeverRead)
{
    const SchemeCase& c = GetParam();
    const std::string url = c.url();

    const TransferResult result = get(url);

    EXPECT_EQ(result.status, TransferStatus::SchemeRefused) << url << ": " << result.error;
    EXPECT_EQ(result.bytes, 0U);
    EXPECT_EQ(std::filesystem::file_size(target), 0U) << "nothing of /etc/passwd or anything else is written";
}

std::string onHttpPort(const std::string& scheme, const std::string& path)
{
    return scheme + "127.0.0.1:" + std::to_string(server().httpPort()) + path;
}

std::string redirectTo(const std::string& to, bool https)
{
    return server().url("/redirect?to=" + percentEncode(to), https);
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, HttpClientRefusedScheme,
    ::testing::Values(
        SchemeCase{"file", [] { return std::string("file:///etc/passwd"); }},
        SchemeCase{"ftp", [] { return onHttpPort("ftp://", "/work.zip"); }},
        SchemeCase{"dict", [] { return onHttpPort("dict://", "/d:word"); }},
        // libcurl would guess http here; an address is fetched only as given.
        SchemeCase{"no_scheme", [] { return onHttpPort("", "/headers"); }},
        SchemeCase{"redirect_to_file", [] { return redirectTo("file:///etc/passwd", false); }},
        SchemeCase{"https_redirect_to_file", [] { return redirectTo("file:///etc/passwd", true); }},
        SchemeCase{"redirect_to_ftp", [] { return redirectTo(onHttpPort("ftp://", "/work.zip"), false); }}),
    [](const auto& info) { return info.param.name; });

TEST_F(HttpClientTest, SchemeIsMatchedWithoutRegardToCase)
{
    // The scheme is in capitals, and the address goes to the https port.
    const std::string url = "HTTPS://127.0.0.1:" + std::to_string(server().httpsPort()) + "/redirect-chain";

    const TransferResult result = get(url);

    EXPECT_EQ(result.status, TransferStatus::Ok) << result.error;
    EXPECT_EQ(readFile(target), "arrived\n");
}

// ---- Connecting and TLS --------------------------------------------------

// Proxies named by the environment would see every address; the client goes
// to the server directly whatever they say.
TEST_F(HttpClientTest, EnvironmentProxiesAreIgnored)
{
    // Every proxy names a port where nothing listens, so a client that used one would fail to
    // connect.
    const std::string nowhere = "http://127.0.0.1:" + std::to_string(closedPort());
    const EnvironmentVariable httpProxy("http_proxy", nowhere);
    const EnvironmentVariable httpsProxy("https_proxy", nowhere);
    const EnvironmentVariable allProxy("ALL_PROXY", nowhere);
    // no_proxy is cleared so that no entry in it could exempt the loopback address and hide the
    // proxies being used.
    const EnvironmentVariable noProxy("no_proxy", std::nullopt);
    // The client is made after the variables are set, so they are already in place when it is
    // built.
    HttpClient fromEnvironment(server().caFile());

    for (const bool https : {false, true}) {
        const TransferResult result = fromEnvironment.get(request(server().url("/html", https)));
        EXPECT_EQ(result.status, TransferStatus::Ok) << (https ? "https: " : "http: ") << result.error;
    }
}

TEST_F(HttpClientTest, ClosedPortFailsToConnect)
{
    // httpCode 0 means no response arrived, and the target was still created beforehand.
    const TransferResult result = get(TestServer::urlOnPort(closedPort(), "/work.zip", false));

    EXPECT_EQ(result.status, TransferStatus::ConnectFailed) << result.error;
    EXPECT_EQ(result.httpCode, 0);
    EXPECT_FALSE(result.error.empty());
    EXPECT_TRUE(std::filesystem::exists(target)) << "the target is created before the request";
}

struct TlsCase
{
    std::string name;
    // A member function pointer picks the server port at run time; it is called as
    // (server().*c.port)().
    int (TestServer::*port)() const;
    TransferStatus expected;
};

void PrintTo(const TlsCase& c, std::ostream* os)
{
    *os << c.name;
}

class HttpClientCertificate
    : public HttpClientTest
    , public ::testing::WithParamInterface<TlsCase>
{
};

TEST_P(HttpClientCertificate, IsVerifiedWithItsHostName)
{
    const TlsCase& c = GetParam();

    const TransferResult result = get(TestServer::urlOnPort((server().*c.port)(), "/html"));

    EXPECT_EQ(result.status, c.expected) << result.error;
    // On a handshake failure httpCode stays 0, so no response was received, and nothing was
    // written.
    if (c.expected != TransferStatus::Ok) {
        EXPECT_EQ(std::filesystem::file_size(target), 0U);
        EXPECT_EQ(result.httpCode, 0) << "no request may be sent over an unverified connection";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Certificates, HttpClientCertificate,
    ::testing::Values(TlsCase{"signed_by_the_trusted_ca", &TestServer::httpsPort, TransferStatus::Ok},
                      TlsCase{"self_signed", &TestServer::untrustedPort, TransferStatus::TlsFailed},
                      TlsCase{"for_another_host_name", &TestServer::wrongNamePort,
                              TransferStatus::TlsFailed}),
    [](const auto& info) { return info.param.name; });

struct CertFileCase
{
    std::string name;
    std::optional<std::string> certificateFile; // file name next to the CA's, unset when empty
    TransferStatus expected;
};

void PrintTo(const CertFileCase& c, std::ostream* os)
{
    *os << c.name;
}

class HttpClientCertFileVariable
    : public HttpClientTest
    , public ::testing::WithParamInterface<CertFileCase>
{
};

// Without SSL_CERT_FILE only the system's certificates are trusted, and the
// test CA is not among them.
TEST_P(HttpClientCertFileVariable, ChoosesTheTrustedCertificates)
{
    const CertFileCase& c = GetParam();
    std::optional<std::string> value;
    // The path names a file in the same folder as the test CA's certificate file.
    if (c.certificateFile)
        value = (server().caFile().parent_path() / *c.certificateFile).string();
    const EnvironmentVariable variable("SSL_CERT_FILE", value);
    // Constructed without a CA file, so only what the environment chooses is trusted.
    HttpClient fromEnvironment;

    const TransferResult result = fromEnvironment.get(request(server().url("/html")));

    EXPECT_EQ(result.status, c.expected) << result.error;
}

INSTANTIATE_TEST_SUITE_P(Environment, HttpClientCertFileVariable,
                         ::testing::Values(CertFileCase{"names_the_test_ca", "ca.crt", TransferStatus::Ok},
                                           CertFileCase{"unset", std::nullopt, TransferStatus::TlsFailed},
                                           CertFileCase{"names_another_certificate", "untrusted.crt",
                                                        TransferStatus::TlsFailed}),
                         [](const auto& info) { return info.param.name; });

TEST_F(HttpClientTest, TlsIsAvailable)
{
    EXPECT_TRUE(client.tlsAvailable());
}

// ---- Limits: stall and size ----------------------------------------------

// The server sends 10 of 1000 announced bytes and then nothing for 20 s. A
// stall limit missed would end in the server closing the connection, a
// broken transfer, not a stall.
TEST_F(HttpClientTest, SilentServerStallsAfterTheLimit)
{
    TransferRequest stalling = request(server().url("/stall?seconds=20"));
    // One second of silence is far shorter than the server's 20, so the stall limit has to end the
    // transfer first.
    stalling.stallLimit = std::chrono::seconds(1);

    const TransferResult result = client.get(stalling);

    EXPECT_EQ(result.status, TransferStatus::Stalled) << result.error;
    // The 10 bytes that did arrive are counted and kept in the target.
    EXPECT_EQ(result.bytes, 10U);
    EXPECT_EQ(std::filesystem::file_size(target), 10U);
}

// The server closes the connection after 10 of 1000 announced bytes.
TEST_F(HttpClientTest, BodyCutShortIsBroken)
{
    // With seconds=0 the server closes at once after its 10 bytes.
    const TransferResult result = get(server().url("/stall?seconds=0"));

    EXPECT_EQ(result.status, TransferStatus::Broken) << result.error;
    EXPECT_EQ(result.httpCode, 200);
    EXPECT_EQ(result.bytes, 10U);
    EXPECT_FALSE(result.error.empty());
}

// Eight bytes a quarter second apart: two seconds in all, never a second of
// silence, so the stall clock must restart with each arrival.
TEST_F(HttpClientTest, SlowButSteadyServerIsNotAStall)
{
    // Each byte arrives 250 ms after the last, well inside the one-second limit.
    TransferRequest slow = request(server().url("/slow-zeros?bytes=8&interval=250"));
    slow.stallLimit = std::chrono::seconds(1);

    const TransferResult result = client.get(slow);

    EXPECT_EQ(result.status, TransferStatus::Ok) << result.error;
    EXPECT_EQ(readFile(target), std::string(8, '\0'));
}

struct SizeCase
{
    std::string name;
    std::string path;
    std::uint64_t cap;
    TransferStatus expected;
    // Upper bound on the bytes reported, and so on the bytes written.
    std::uint64_t maxWritten;
};

void PrintTo(const SizeCase& c, std::ostream* os)
{
    *os << c.name;
}

class HttpClientSizeCap
    : public HttpClientTest
    , public ::testing::WithParamInterface<SizeCase>
{
};

TEST_P(HttpClientSizeCap, StopsABodyOverIt)
{
    const SizeCase& c = GetParam();
    TransferRequest capped = request(server().url(c.path));
    capped.sizeCap = c.cap;

    const TransferResult result = client.get(capped);

    EXPECT_EQ(result.status, c.expected) << result.error;
    EXPECT_LE(result.bytes, c.maxWritten);
    // The file on disk always matches the count the client reports.
    EXPECT_EQ(std::filesystem::file_size(target), result.bytes);
}

TEST_P(HttpClientSizeCap, StopsABodyKeptInMemoryOverIt)
{
    const SizeCase& c = GetParam();
    TransferRequest capped = request(server().url(c.path));
    capped.target.clear();
    capped.sizeCap = c.cap;

    const TransferResult result = client.get(capped);

    EXPECT_EQ(result.status, c.expected) << result.error;
    EXPECT_LE(result.bytes, c.maxWritten);
    // A failed in-memory transfer keeps no part of the body. The rows that succeed serve exactly
    // the cap (1000 bytes), so cap is their body size.
    EXPECT_EQ(result.body.size(), result.ok() ? c.cap : 0U);
}

// An announced length over the cap stops the transfer before a byte is
// written; a chunked body is stopped as it passes the cap.
INSTANTIATE_TEST_SUITE_P(
    Sizes, HttpClientSizeCap,
    ::testing::Values(
        SizeCase{"announced_over", "/big?bytes=2000000", 1000, TransferStatus::TooLarge, 0},
        // Byte by byte: only the announced length can stop it before a byte is written.
        SizeCase{"announced_over_arriving_slowly", "/slow-zeros?bytes=1500&interval=1", 1000,
                 TransferStatus::TooLarge, 0},
        SizeCase{"announced_one_over", "/big?bytes=1001", 1000, TransferStatus::TooLarge, 0},
        SizeCase{"announced_at_cap", "/big?bytes=1000", 1000, TransferStatus::Ok, 1000},
        SizeCase{"chunked_over", "/chunked-big?bytes=2000000", 1000, TransferStatus::TooLarge, 1000},
        SizeCase{"chunked_one_over", "/chunked-big?bytes=1001", 1000, TransferStatus::TooLarge, 1000},
        SizeCase{"chunked_at_cap", "/chunked-big?bytes=1000", 1000, TransferStatus::Ok, 1000}),
    [](const auto& info) { return info.param.name; });

// ---- HttpClientProgress and cancellation -------------------------------------------

struct ProgressCall
{
    std::uint64_t received;
    std::optional<std::uint64_t> total;
};

struct ProgressCase
{
    std::string name;
    std::string path;
    std::optional<std::uint64_t> total;
};

void PrintTo(const ProgressCase& c, std::ostream* os)
{
    *os << c.name;
}

class HttpClientProgress
    : public HttpClientTest
    , public ::testing::WithParamInterface<ProgressCase>
{
};

TEST_P(HttpClientProgress, CountsTheBytesWrittenUpToTheTotal)
{
    const ProgressCase& c = GetParam();
    std::vector<ProgressCall> calls;

    // The callback returns true each time, so the transfer runs to its end.
    const TransferResult result = get(server().url(c.path), [&](std::uint64_t received, auto total) {
        calls.push_back({received, total});
        return true;
    });

    ASSERT_EQ(result.status, TransferStatus::Ok) << result.error;
    ASSERT_FALSE(calls.empty());
    // The last call must report exactly the bytes in the result, and no call may report fewer than
    // the one before.
    EXPECT_EQ(calls.back().received, result.bytes);
    bool totalSeen = false;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (i > 0) {
            EXPECT_GE(calls[i].received, calls[i - 1].received) << "call " << i;
        }
        if (calls[i].total) {
            totalSeen = true;
            // Any total reported must be the announced length; a chunked body must never report
            // one.
            EXPECT_EQ(calls[i].total, c.total) << "call " << i;
        }
    }
    EXPECT_EQ(totalSeen, c.total.has_value());
}

INSTANTIATE_TEST_SUITE_P(Bodies, HttpClientProgress,
                         ::testing::Values(ProgressCase{"announced", "/big?bytes=300000", 300000},
                                           ProgressCase{"chunked", "/chunked-big?bytes=300000",
                                                        std::nullopt}),
                         [](const auto& info) { return info.param.name; });

TEST_F(HttpClientTest, ProgressReturningFalseCancelsAtOnce)
{
    // Large enough that the transfer is still under way when the callback first sees bytes and
    // returns false.
    constexpr std::uint64_t kSize = 50 * 1024 * 1024;
    int callsAfterCancel = 0;
    bool cancelled = false;

    const TransferResult result =
        get(server().url("/big?bytes=" + std::to_string(kSize)), [&](std::uint64_t received, auto) {
            if (cancelled)
                ++callsAfterCancel;
            // Once cancelled stays true, and the callback must not be called again after it
            // returned false.
            cancelled = cancelled || received > 0;
            return !cancelled;
        });

    EXPECT_EQ(result.status, TransferStatus::Cancelled) << result.error;
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(callsAfterCancel, 0);
    EXPECT_GT(result.bytes, 0U);
    EXPECT_LT(result.bytes, kSize);
}

TEST_F(HttpClientTest, ProgressReturningFalseBeforeAnyByteCancels)
{
    // False on the very first call stops the transfer before a byte is counted.
    const TransferResult result = get(server().url("/big?bytes=100000"), [](auto, auto) { return false; });

    EXPECT_EQ(result.status, TransferStatus::Cancelled) << result.error;
    EXPECT_EQ(result.bytes, 0U);
}

TEST_F(HttpClientTest, ExceptionFromProgressReachesTheCaller)
{
    // The exception from the callback comes out of get unchanged.
    EXPECT_THROW(
        get(server().url("/big?bytes=100000"), [](auto, auto) -> bool { throw std::logic_error("x"); }),
        std::logic_error);
}

// ---- The caller's work while a transfer waits ---------------------------

// Four bytes a tenth of a second apart: the caller's three pieces of work
// are all done before the transfer ends, and once there are none left the
// transfer sleeps until the network wakes it instead of asking again and
// again.
TEST_F(HttpClientTest, TheCallersWorkIsDoneWhileTheTransferWaits)
{
    TransferRequest slow = request(server().url("/slow-zeros?bytes=4&interval=100"));
    int piecesLeft = 3;
    int asked = 0;
    // Returns true while a piece of work remains and false when there is none; asked counts every
    // call.
    slow.whileWaiting = [&] {
        ++asked;
        if (piecesLeft == 0)
            return false;
        --piecesLeft;
        return true;
    };

    const TransferResult result = client.get(slow);

    EXPECT_EQ(result.status, TransferStatus::Ok) << result.error;
    EXPECT_EQ(readFile(target), std::string(4, '\0'));
    EXPECT_EQ(piecesLeft, 0);
    // Four bytes 100 ms apart take about 0.4 s, so fewer than 200 calls shows the transfer waits
    // on the network rather than calling in a tight loop.
    EXPECT_LT(asked, 200);
}

// The transfer is left unfinished and the exception reaches the caller; the
// client is whole for the next transfer.
TEST_F(HttpClientTest, AnExceptionFromTheCallersWorkReachesTheCallerAndTheClientGoesOn)
{
    TransferRequest failing = request(server().url("/slow-zeros?bytes=4&interval=100"));
    failing.whileWaiting = []() -> bool { throw std::logic_error("the work failed"); };

    EXPECT_THROW(client.get(failing), std::logic_error);

    // The same client then completes an ordinary download, and the target holds all of its 1000
    // zero bytes.
    const TransferResult next = get(server().url("/big?bytes=1000"));
    EXPECT_EQ(next.status, TransferStatus::Ok) << next.error;
    EXPECT_EQ(readFile(target), std::string(1000, '\0'));
}

// ---- The target file -----------------------------------------------------

struct TargetCase
{
    std::string name;
    std::string relativeTarget; // below the test's folder
};

void PrintTo(const TargetCase& c, std::ostream* os)
{
    *os << c.name;
}

class HttpClientTarget
    : public HttpClientTest
    , public ::testing::WithParamInterface<TargetCase>
{
};

// The target is opened before the request, so the server never hears of it.
TEST_P(HttpClientTarget, FailsWithoutARequest)
{
    const TargetCase& c = GetParam();
    // A folder with this name, for the case where the target path is itself a folder.
    std::filesystem::create_directory(folder.path() / "a_folder");
    const std::string tag = uniqueTag();
    TransferRequest unwritable = request(server().url("/html?tag=" + percentEncode(tag)));
    unwritable.target = folder.path() / c.relativeTarget;

    const TransferResult result = client.get(unwritable);

    EXPECT_EQ(result.status, TransferStatus::TargetNotWritable) << result.error;
    EXPECT_FALSE(result.error.empty());
    // The tag was never counted, so no connection carried this request.
    EXPECT_EQ(server().connectionsTagged(tag), 0);
}

INSTANTIATE_TEST_SUITE_P(Targets, HttpClientTarget,
                         ::testing::Values(TargetCase{"folder_missing", "missing/target.zip"},
                                           TargetCase{"target_is_a_folder", "a_folder"}),
                         [](const auto& info) { return info.param.name; });

// ---- Connection reuse ----------------------------------------------------

TEST_F(HttpClientTest, OneClientReusesOneConnection)
{
    const ServedFolder served("reuse");
    served.write("work.zip", randomBytes(20000));
    const std::string tag = uniqueTag();
    // The tag is appended to the file's address as its query.
    const std::string url = served.url("work.zip?tag=" + percentEncode(tag));

    for (int i = 0; i < 20; ++i) {
        const TransferResult result = get(url);
        ASSERT_EQ(result.status, TransferStatus::Ok) << "download " << i << ": " << result.error;
    }

    // Twenty downloads, one connection counted by the client and one seen by the server.
    EXPECT_EQ(client.connectionsOpened(), 1);
    EXPECT_EQ(server().connectionsTagged(tag), 1);
}

// The counterpart, so the count above is known to see separate connections.
TEST_F(HttpClientTest, SeparateClientsOpenSeparateConnections)
{
    const std::string tag = uniqueTag();
    const std::string url = server().url("/html?tag=" + percentEncode(tag));

    // Each client makes two requests over one connection of its own, so the server sees three
    // connections in all.
    for (int i = 0; i < 3; ++i) {
        HttpClient separate(server().caFile());
        ASSERT_EQ(separate.get(request(url)).status, TransferStatus::Ok);
        ASSERT_EQ(separate.get(request(url)).status, TransferStatus::Ok);
        EXPECT_EQ(separate.connectionsOpened(), 1);
    }

    EXPECT_EQ(server().connectionsTagged(tag), 3);
}

} // namespace
