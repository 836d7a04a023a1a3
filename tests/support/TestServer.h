#pragma once

// The local test web server (tests/server/test_server.py, which lists its
// routes) as the tests see it: ports, CA file and document root, read from
// the server.env that start_server.sh leaves in the server's folder.
//
// ctest starts the server through the test_server fixture; a test target
// gets the folder through yomikura_use_test_server() in CMake. To run a test
// program by hand, start the server first:
//     tests/server/start_server.sh BUILD/test_server
// The environment variable YOMIKURA_TEST_SERVER_DIR, when set, names
// another server folder.
//
// Plain C++ and POSIX only, so core and window tests can both use it.

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <netinet/in.h>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

namespace yomikura::test {

// Percent-encodes everything but unreserved characters, for an address
// passed in a query (as /redirect?to= takes it).
inline std::string percentEncode(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0xF];
        }
    }
    return encoded;
}

// A socket file descriptor, closed with the object.
class SocketHandle
{
public:
    explicit SocketHandle(int fd)
        : m_fd(fd)
    {
    }
    ~SocketHandle()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SocketHandle(const SocketHandle&) = delete;
    SocketHandle& operator=(const SocketHandle&) = delete;

    int fd() const { return m_fd; }

private:
    int m_fd;
};

class TestServer
{
public:
    // The server of this build's test_server fixture.
    static const TestServer& instance()
    {
        static const TestServer server(defaultFolder());
        return server;
    }

    explicit TestServer(const std::filesystem::path& folder)
    {
        const auto values = readEnv(folder / "server.env");
        m_httpPort = std::stoi(values.at("HTTP_PORT"));
        m_httpsPort = std::stoi(values.at("HTTPS_PORT"));
        m_untrustedPort = std::stoi(values.at("UNTRUSTED_PORT"));
        m_wrongNamePort = std::stoi(values.at("WRONG_NAME_PORT"));
        m_caFile = values.at("CA_FILE");
        m_root = values.at("ROOT");
    }

    int httpPort() const { return m_httpPort; }
    int httpsPort() const { return m_httpsPort; }
    // HTTPS with a self-signed certificate: fails verification.
    int untrustedPort() const { return m_untrustedPort; }
    // HTTPS with a certificate of the test CA for another host name.
    int wrongNamePort() const { return m_wrongNamePort; }
    // The test CA's certificate (PEM), which signed the HTTPS port's one.
    const std::filesystem::path& caFile() const { return m_caFile; }
    // The document root; keep a test's files in a ServedFolder below it.
    const std::filesystem::path& root() const { return m_root; }

    // path starts with '/' and may carry a query.
    std::string url(std::string_view path, bool https = true) const
    {
        return urlOnPort(https ? m_httpsPort : m_httpPort, path, https);
    }
    static std::string urlOnPort(int port, std::string_view path, bool https = true)
    {
        return std::string(https ? "https" : "http") + "://127.0.0.1:" + std::to_string(port) +
               std::string(path);
    }

    // GETs path over plain HTTP with a bare socket, so a test can ask the
    // server something (/connections) without the client under test.
    std::string fetch(std::string_view path) const
    {
        const SocketHandle socket(::socket(AF_INET, SOCK_STREAM, 0));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(m_httpPort));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (socket.fd() < 0 ||
            ::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address))
            throw std::system_error(errno, std::generic_category(), "test server: connect");
        const std::string request =
            "GET " + std::string(path) + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        if (::send(socket.fd(), request.data(), request.size(), 0) != static_cast<ssize_t>(request.size()))
            throw std::system_error(errno, std::generic_category(), "test server: send");
        std::string response;
        char buffer[4096];
        for (ssize_t got; (got = ::recv(socket.fd(), buffer, sizeof buffer, 0)) > 0;)
            response.append(buffer, static_cast<std::size_t>(got));
        const auto bodyStart = response.find("\r\n\r\n");
        if (bodyStart == std::string::npos)
            throw std::runtime_error("test server: no response to " + std::string(path));
        return response.substr(bodyStart + 4);
    }

    // Distinct connections that carried a request with tag=<tag> in its query.
    int connectionsTagged(std::string_view tag) const
    {
        return std::stoi(fetch("/connections?tag=" + percentEncode(tag)));
    }

private:
    static std::filesystem::path defaultFolder()
    {
        if (const char* folder = std::getenv("YOMIKURA_TEST_SERVER_DIR"); folder && *folder)
            return folder;
#ifdef YOMIKURA_TEST_SERVER_DIR
        return YOMIKURA_TEST_SERVER_DIR;
#else
        throw std::runtime_error("test server: no folder; call yomikura_use_test_server() on the target");
#endif
    }

    static std::map<std::string, std::string> readEnv(const std::filesystem::path& file)
    {
        std::ifstream in(file);
        if (!in) {
            throw std::runtime_error("test server: " + file.string() +
                                     " is missing; start it with tests/server/start_server.sh " +
                                     file.parent_path().string());
        }
        std::map<std::string, std::string> values;
        for (std::string line; std::getline(in, line);) {
            if (const auto equals = line.find('='); equals != std::string::npos)
                values[line.substr(0, equals)] = line.substr(equals + 1);
        }
        return values;
    }

    int m_httpPort = 0;
    int m_httpsPort = 0;
    int m_untrustedPort = 0;
    int m_wrongNamePort = 0;
    std::filesystem::path m_caFile;
    std::filesystem::path m_root;
};

// A folder of one test's own below the server's root, with a random name so
// test programs running side by side do not meet; removed with the object.
class ServedFolder
{
public:
    explicit ServedFolder(std::string_view name, const TestServer& server = TestServer::instance())
        : m_server(server)
    {
        std::random_device random;
        do {
            m_name = std::string(name) + "-" + std::to_string(random());
        } while (!std::filesystem::create_directories(server.root() / m_name));
    }
    ~ServedFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path(), ignored);
    }
    ServedFolder(const ServedFolder&) = delete;
    ServedFolder& operator=(const ServedFolder&) = delete;

    std::filesystem::path path() const { return m_server.root() / m_name; }

    // The address path of a file in the folder: "/<folder>/<file>".
    std::string urlPath(std::string_view file) const { return "/" + m_name + "/" + std::string(file); }
    std::string url(std::string_view file, bool https = true) const
    {
        return m_server.url(urlPath(file), https);
    }

    std::filesystem::path write(std::string_view file, std::string_view bytes) const
    {
        const auto written = path() / file;
        std::ofstream out(written, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush())
            throw std::runtime_error("test server: cannot write " + written.string());
        return written;
    }

private:
    const TestServer& m_server;
    std::string m_name;
};

} // namespace yomikura::test
