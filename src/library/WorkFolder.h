#pragma once

#include <filesystem>

namespace yomikura {

// The scratch folder 青空文庫/temp beside the program, where downloads are
// unpacked, kept out of the reader's sight. A name for the program folder;
// everything it does goes through the library's owner, LibraryFolder, and
// keeps its rule for links.
class WorkFolder
{
public:
    explicit WorkFolder(std::filesystem::path programFolder);

    const std::filesystem::path& programFolder() const noexcept { return m_programFolder; }
    std::filesystem::path libraryFolder() const;
    std::filesystem::path path() const;

    // Creates the folder and its parents if missing and hides it; a link or
    // a file in its place gives way to a real folder. Failures are not
    // reported: the commands that need the folder meet them later.
    void createHidden() const;

    // Deletes the folder with everything in it, as far as possible. A link in
    // its place is removed, never the folder it points to. A missing
    // library folder stays missing.
    void remove() const;

private:
    std::filesystem::path m_programFolder;
};

} // namespace yomikura
