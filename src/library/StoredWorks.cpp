#include "library/StoredWorks.h"

#include "catalogue/CatalogueColumns.h"
#include "library/SafeName.h"

#include <algorithm>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <utility>
#include <vector>

namespace yomikura {

namespace {

// The last component, cut from the native text: cheaper than filename(),
// which builds a path of its own for each of many thousand entries.
std::string fileName(const std::filesystem::path& path)
{
    const std::string& native = path.native();
    return native.substr(native.rfind('/') + 1);
}

} // namespace

std::unordered_set<std::string> SearchFiles(const std::filesystem::path& dir)
{
    std::unordered_set<std::string> names;
    // Every folder is walked once, however many links lead to it.
    std::set<std::pair<dev_t, ino_t>> visited;
    const auto firstVisit = [&visited](const std::filesystem::path& folder) {
        struct stat info
        {
        };
        return ::stat(folder.c_str(), &info) == 0 && visited.emplace(info.st_dev, info.st_ino).second;
    };
    std::vector<std::filesystem::path> folders;
    if (firstVisit(dir))
        folders.push_back(dir);
    while (!folders.empty()) {
        const std::filesystem::path folder = std::move(folders.back());
        folders.pop_back();
        std::error_code error;
        for (auto it = std::filesystem::directory_iterator(folder, error);
             !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
            // The type comes with the listing; only a link costs a look at
            // its target.
            std::error_code typeError;
            const bool link = it->is_symlink(typeError);
            const bool isFolder = it->is_directory(typeError);
            if (isFolder && (!link || firstVisit(it->path())))
                folders.push_back(it->path());
            else if (!isFolder)
                names.insert(fileName(it->path()));
        }
    }
    return names;
}

std::string expectedFileName(std::string_view subtitle, std::string_view title)
{
    return safeFileName(subtitle.empty() ? title : subtitle);
}

void DeleteRow(StringGrid& result, std::span<const int> rows)
{
    result.removeRows(rows);
}

std::set<int> marksAfterRemoving(const std::set<int>& marks, const std::vector<int>& removedRows)
{
    std::set<int> shifted;
    for (const int mark : marks) {
        const auto above = std::lower_bound(removedRows.begin(), removedRows.end(), mark);
        if (above != removedRows.end() && *above == mark)
            continue;
        shifted.insert(shifted.end(), mark - static_cast<int>(above - removedRows.begin()));
    }
    return shifted;
}

StoredCheckResult removeStoredWorks(StringGrid& result, const std::unordered_set<std::string>& stored,
                                    std::set<int>& marks)
{
    std::vector<int> rows;
    for (int row = 1; row < result.rowCount(); ++row) {
        const std::string name = expectedFileName(result.cell(CatalogueColumn::Subtitle, row),
                                                  result.cell(CatalogueColumn::Title, row));
        if (stored.contains(name))
            rows.push_back(row);
    }
    DeleteRow(result, rows);
    marks = marksAfterRemoving(marks, rows);
    return {static_cast<int>(rows.size())};
}

} // namespace yomikura
