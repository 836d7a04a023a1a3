/*
 * Finds the work folder from the program folder and creates or removes it by handing each action
 * to LibraryFolder. createHidden uses a LibraryFolder built with its defaults. remove builds one
 * with WhenMissing::Leave.
 */
#include "library/WorkFolder.h"

#include "library/LibraryFolder.h"

#include <string>
#include <utility>

namespace yomikura {

WorkFolder::WorkFolder(std::filesystem::path programFolder)
    : m_programFolder(std::move(programFolder))
{
}

std::filesystem::path WorkFolder::libraryFolder() const
{
    return LibraryFolder::libraryFolderOf(m_programFolder);
}

std::filesystem::path WorkFolder::path() const
{
    // Rebuilt on each call from m_programFolder, so it always follows the library folder's rule.
    return libraryFolder() / LibraryFolder::kWorkFolderName;
}

void WorkFolder::createHidden() const
{
    const LibraryFolder library(m_programFolder);
    // The error text the open fills is dropped, and hiding is tried only when the open gave a
    // valid folder.
    std::string ignored;
    if (library.openWorkFolder(ignored).valid())
        library.hideWorkFolder();
}

void WorkFolder::remove() const
{
    // Leaving the program must not make a library the reader never had.
    LibraryFolder(m_programFolder, LibraryFolder::WhenMissing::Leave).removeWorkFolder();
}

} // namespace yomikura
