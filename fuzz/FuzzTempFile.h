#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

// A file that a fuzz target rewrites for every input, for code that reads
// its input from a path. It lives in memory only (memfd) and is reached
// through /proc/self/fd, so nothing is left on disk however the process
// ends: libFuzzer stops its workers and crashing inputs abort.
class FuzzTempFile
{
public:
    FuzzTempFile()
        : m_fd(::memfd_create("yomikura-fuzz-input", MFD_CLOEXEC))
    {
        if (m_fd < 0)
            std::abort();
        m_path = "/proc/self/fd/" + std::to_string(m_fd);
    }
    ~FuzzTempFile() { ::close(m_fd); }
    FuzzTempFile(const FuzzTempFile&) = delete;
    FuzzTempFile& operator=(const FuzzTempFile&) = delete;

    const std::filesystem::path& path() const noexcept { return m_path; }

    void write(const std::uint8_t* data, std::size_t size) const
    {
        if (::ftruncate(m_fd, 0) != 0)
            std::abort();
        std::size_t written = 0;
        while (written < size) {
            const ssize_t n = ::pwrite(m_fd, data + written, size - written, static_cast<off_t>(written));
            if (n <= 0)
                std::abort();
            written += static_cast<std::size_t>(n);
        }
    }

private:
    int m_fd;
    std::filesystem::path m_path;
};
