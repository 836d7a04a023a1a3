#include "catalogue/CatalogueFile.h"

#include "catalogue/CatalogueColumns.h"

#include <chrono>
#include <ctime>
#include <sys/stat.h>
#include <system_error>

namespace yomikura {

namespace {

// The modification time from the file's own seconds: the standard
// library's file clock counts nanoseconds in 64 bits and cannot hold a time
// after 2262, which a file can carry all the same.
std::optional<LocalDateTime> modificationTime(const std::filesystem::path& file)
{
    struct stat info
    {
    };
    if (::stat(file.c_str(), &info) != 0)
        return std::nullopt;
    const std::time_t seconds = info.st_mtim.tv_sec;
    std::tm local{};
    if (!localtime_r(&seconds, &local))
        return std::nullopt;
    return LocalDateTime{static_cast<int>(local.tm_year + 1900LL),
                         local.tm_mon + 1,
                         local.tm_mday,
                         local.tm_hour,
                         local.tm_min,
                         local.tm_sec};
}

} // namespace

std::filesystem::path catalogueFilePath(const std::filesystem::path& programFolder)
{
    return programFolder / kCatalogueFileName;
}

CatalogueFileInfo catalogueFileInfo(const std::filesystem::path& programFolder)
{
    const std::filesystem::path file = catalogueFilePath(programFolder);
    std::error_code error;
    CatalogueFileInfo info;
    info.exists = std::filesystem::is_regular_file(file, error);
    if (!info.exists)
        return info;
    info.modified = modificationTime(file);
    return info;
}

} // namespace yomikura
