#pragma once

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

// A folder of this process in the temporary folder, named after the process
// id. libFuzzer stops its workers with a signal and a crashing input aborts,
// so a folder may outlive its process: those whose process is gone are
// removed whenever a new one is made.
class FuzzTempFolder
{
public:
    explicit FuzzTempFolder(std::string_view prefix)
    {
        const std::filesystem::path temp = std::filesystem::temp_directory_path();
        removeLeftovers(temp, prefix);
        m_path = temp / (std::string(prefix) + std::to_string(::getpid()));
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directory(m_path);
    }
    ~FuzzTempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    FuzzTempFolder(const FuzzTempFolder&) = delete;
    FuzzTempFolder& operator=(const FuzzTempFolder&) = delete;

    const std::filesystem::path& path() const noexcept { return m_path; }

private:
    static void removeLeftovers(const std::filesystem::path& temp, std::string_view prefix)
    {
        std::vector<std::filesystem::path> leftovers;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(temp, error)) {
            const std::string name = entry.path().filename().string();
            const std::string_view digits =
                std::string_view(name).substr(std::min(prefix.size(), name.size()));
            if (!name.starts_with(prefix) || digits.empty() || digits.size() > 9 ||
                !std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(c) != 0; }))
                continue;
            if (::kill(static_cast<pid_t>(std::stol(std::string(digits))), 0) != 0 && errno == ESRCH)
                leftovers.push_back(entry.path());
        }
        for (const std::filesystem::path& leftover : leftovers)
            std::filesystem::remove_all(leftover, error);
    }

    std::filesystem::path m_path;
};
