#include "catalogue/CatalogueFile.h"

#include "catalogue/CatalogueColumns.h"

#include <chrono>
#include <ctime>
#include <system_error>

namespace yomikura {

namespace {

std::optional<LocalDateTime> toLocalDateTime(std::filesystem::file_time_type fileTime)
{
    const auto systemTime = std::chrono::file_clock::to_sys(fileTime);
    const std::time_t seconds =
        std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(systemTime));
    std::tm local{};
    if (!localtime_r(&seconds, &local))
        return std::nullopt;
    return LocalDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                         local.tm_hour,        local.tm_min,     local.tm_sec};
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
    const auto modified = std::filesystem::last_write_time(file, error);
    if (!error)
        info.modified = toLocalDateTime(modified);
    return info;
}

} // namespace yomikura
