#pragma once

#include <filesystem>
#include <optional>

namespace yomikura {

struct LocalDateTime
{
    int year;
    int month;
    int day;
    int hour;
    int minute;
    int second;

    bool operator==(const LocalDateTime&) const = default;
};

struct CatalogueFileInfo
{
    bool exists = false;
    // Empty when the file exists but its time cannot be read.
    std::optional<LocalDateTime> modified;
};

// Where the catalogue file lives: beside the program.
std::filesystem::path catalogueFilePath(const std::filesystem::path& programFolder);

// Whether the catalogue file is there as a regular file (a link is followed
// to its target; a folder of that name does not count), and its last
// modification time as local time, to the second.
CatalogueFileInfo catalogueFileInfo(const std::filesystem::path& programFolder);

} // namespace yomikura
