#include "library/LibraryTexts.h"

#include <set>
#include <sys/stat.h>
#include <system_error>
#include <utility>
#include <vector>

namespace yomikura {

namespace {

// The work folder's name: scratch space, emptied after every download.
constexpr std::string_view kWorkFolderName = "temp";

bool isProgramsOwn(const std::string& topLevelName)
{
    return topLevelName == kWorkFolderName || topLevelName.starts_with('.');
}

} // namespace

TextSet libraryTexts(const std::filesystem::path& libraryFolder, std::size_t expected)
{
    TextSet texts;
    texts.reserve(expected);
    // A folder reached through a link is listed once, however many links
    // lead to it, so a link back up the tree cannot lead the walk round in a
    // circle.
    std::set<std::pair<dev_t, ino_t>> visited;
    const auto firstVisit = [&visited](const std::filesystem::path& folder) {
        struct stat info
        {
        };
        return ::stat(folder.c_str(), &info) == 0 && visited.emplace(info.st_dev, info.st_ino).second;
    };
    // Folders still to list, with their paths relative to the library.
    std::vector<std::pair<std::filesystem::path, std::string>> folders;
    if (firstVisit(libraryFolder))
        folders.emplace_back(libraryFolder, std::string());
    while (!folders.empty()) {
        const auto [folder, relative] = std::move(folders.back());
        folders.pop_back();
        const bool top = relative.empty();
        std::error_code error;
        for (auto it = std::filesystem::directory_iterator(folder, error);
             !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
            const std::string& native = it->path().native();
            std::string name = native.substr(native.rfind('/') + 1);
            if (top && isProgramsOwn(name))
                continue;
            // The type comes with the listing, and these ask nothing more
            // of the system (symlink_status would look at every file); only
            // a link costs a look at what it points to.
            std::error_code typeError;
            const bool link = it->is_symlink(typeError);
            std::string path = top ? std::move(name) : relative + '/' + name;
            if (it->is_directory(typeError)) {
                if (!link || firstVisit(it->path()))
                    folders.emplace_back(it->path(), std::move(path));
            } else if (!top && !link && it->is_regular_file(typeError)) {
                texts.insert(std::move(path));
            }
        }
    }
    return texts;
}

} // namespace yomikura
