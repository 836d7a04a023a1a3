#pragma once

#include <filesystem>

namespace yomikura {

// The scratch folder 青空文庫/temp beside the program, where downloads are
// unpacked. It is kept out of the reader's sight.
class WorkFolder
{
public:
    explicit WorkFolder(std::filesystem::path programFolder);

    std::filesystem::path libraryFolder() const;
    std::filesystem::path path() const;

    // Creates the folder and its parents if missing and hides it. Failures
    // are not reported: the commands that need the folder meet them later.
    void createHidden() const;

    // Deletes the folder with everything in it, as far as possible. A link in
    // its place is removed, never the folder it points to.
    void remove() const;

private:
    // File managers on Linux hide the names listed in a folder's ".hidden".
    void hide() const;

    std::filesystem::path m_programFolder;
};

} // namespace yomikura
