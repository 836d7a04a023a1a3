#include "library/WorkFolder.h"

#include <fstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace yomikura {

namespace {

const std::filesystem::path kLibraryFolderName = std::filesystem::path(u8"青空文庫");
const std::filesystem::path kWorkFolderName = "temp";

std::vector<std::string> readLines(const std::filesystem::path& file)
{
    std::vector<std::string> lines;
    std::ifstream in(file, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

bool endsWithLineBreak(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in || in.tellg() <= 0) {
        return true;
    }
    in.seekg(-1, std::ios::end);
    return in.get() == '\n';
}

} // namespace

WorkFolder::WorkFolder(std::filesystem::path programFolder)
    : m_programFolder(std::move(programFolder))
{
}

std::filesystem::path WorkFolder::libraryFolder() const
{
    return m_programFolder / kLibraryFolderName;
}

std::filesystem::path WorkFolder::path() const
{
    return libraryFolder() / kWorkFolderName;
}

void WorkFolder::createHidden() const
{
    std::error_code error;
    std::filesystem::create_directories(path(), error);
    if (!std::filesystem::is_directory(path(), error)) {
        return;
    }
    hide();
}

void WorkFolder::remove() const
{
    // Only a folder (or a link to one) is the work folder; a link goes, not
    // what it points to, so nothing outside the library can be deleted here.
    std::error_code error;
    if (std::filesystem::is_directory(path(), error)) {
        std::filesystem::remove_all(path(), error);
    }
}

void WorkFolder::hide() const
{
    const std::filesystem::path list = libraryFolder() / ".hidden";
    const std::string name = kWorkFolderName.string();
    for (const std::string& line : readLines(list)) {
        if (line == name) {
            return;
        }
    }
    const bool needsLineBreak = !endsWithLineBreak(list);
    std::ofstream out(list, std::ios::binary | std::ios::app);
    if (needsLineBreak) {
        out << '\n';
    }
    out << name << '\n';
}

} // namespace yomikura
