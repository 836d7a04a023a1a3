#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// One file in the temporary folder that a fuzz target rewrites for every
// input, for code that reads its input from a path. It is made once per
// process, under a name no other process has, and removed when the process
// ends.
class FuzzTempFile
{
public:
    explicit FuzzTempFile(const std::string& suffix)
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "yomikura-fuzz-XXXXXX").string() + suffix;
        const int fd = ::mkstemps(pattern.data(), static_cast<int>(suffix.size()));
        if (fd < 0)
            std::abort();
        ::close(fd);
        m_path = pattern;
    }
    ~FuzzTempFile()
    {
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }
    FuzzTempFile(const FuzzTempFile&) = delete;
    FuzzTempFile& operator=(const FuzzTempFile&) = delete;

    const std::filesystem::path& path() const noexcept { return m_path; }

    void write(const std::uint8_t* data, std::size_t size) const
    {
        std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        out.close();
        if (!out)
            std::abort();
    }

private:
    std::filesystem::path m_path;
};
