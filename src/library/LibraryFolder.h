#pragma once

#include "base/FileDescriptor.h"
#include "base/FileLock.h"
#include "base/NoReplaceMove.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace yomikura {

// The one owner of the library folder 青空文庫 beside the program. Every
// folder it makes, clears or files into below the library is reached from
// the library's own descriptor, opened once, so a check made on a folder
// stays true for the descriptor used to change it.
//
// Its rule for links, everywhere below the library: nothing is ever deleted
// or emptied through a link. The work folder temp is the program's own: a
// link or anything else that is not a folder in its place is removed and a
// real folder made, and what a link pointed to is never read, written or
// deleted. Author and title folders that are links to folders are written
// through (a reader may keep an author on another disk) but never deleted
// through. The library folder itself may be a link: that is where the
// reader chose to keep it.
class LibraryFolder
{
public:
    static constexpr std::string_view kLibraryFolderName = "青空文庫";
    static constexpr std::string_view kWorkFolderName = "temp";
    // Older revisions of works, kept when a newer one takes their place.
    static constexpr std::string_view kKeptFolderName = ".旧版";

    // Held by whoever writes to the library: a store run, the start-up's
    // clearing of what a killed run left.
    static constexpr std::string_view kLockFileName = ".lock";

    static std::filesystem::path libraryFolderOf(const std::filesystem::path& programFolder);

    // The library's one-writer lock (the folder made when missing); nothing
    // when another copy holds it (heldByAnother then says so) or the lock
    // file cannot be made.
    static std::optional<FileLock> tryLock(const std::filesystem::path& libraryFolder,
                                           bool* heldByAnother = nullptr);

    // What opening does when the library folder is not there yet.
    enum class WhenMissing
    {
        Make,  // made with its parents, for a command that writes below it
        Leave, // left missing (isOpen() is false), for one that only removes
    };

    // Opens the library folder of the program folder. isOpen() says whether
    // that worked.
    explicit LibraryFolder(const std::filesystem::path& programFolder,
                           WhenMissing missing = WhenMissing::Make);

    bool isOpen() const noexcept { return m_library.valid(); }
    // The system's text when the library folder could not be opened.
    const std::string& openError() const noexcept { return m_openError; }
    const std::filesystem::path& path() const noexcept { return m_path; }
    std::filesystem::path workFolderPath() const;
    int descriptor() const noexcept { return m_library.get(); }

    // The work folder, a real folder of the library's own, opened; made (and
    // hidden from file managers) when missing or not a folder.
    FileDescriptor openWorkFolder(std::string& error) const;

    // Lists the work folder in the library's ".hidden", which file managers
    // on Linux read, unless it is there already.
    void hideWorkFolder() const;

    // Deletes everything in the work folder. Whether it is empty now.
    bool clearWorkFolder() const;

    // Deletes the work folder with everything in it; a link in its place is
    // removed, never what it points to.
    bool removeWorkFolder() const;

    // Opens the folder at relative (author, or author/title) below the
    // library, making what is missing. Links to folders are walked through.
    FileDescriptor makeFolders(const std::filesystem::path& relative, std::string& error) const;

    // Makes the folders at relative as makeFolders does, unless they stand
    // already; whether they stand now. Cheaper when they do: nothing is
    // opened.
    bool ensureFolders(const std::filesystem::path& relative, std::string& error) const;

    // Moves fromDir/fromName to relative below the library, never replacing
    // what is there; whole files only, as moveWithoutReplacing.
    MoveResult fileText(int fromDir, const std::string& fromName,
                        const std::filesystem::path& relative) const;

    // Puts fromDir/fromName in place of the text at relative in one step.
    // The old text is first kept under keptRelative (below the library) and
    // never deleted; when anything fails, the old text stays in its place.
    MoveResult replaceText(int fromDir, const std::string& fromName, const std::filesystem::path& relative,
                           const std::filesystem::path& keptRelative) const;

    // Whether a regular file lies at relative, without following a link at
    // its last step.
    bool holdsFile(const std::filesystem::path& relative) const;

    // Flushes the library's file system to the disk, once for a whole run.
    bool flush() const;

    // What a killed run left behind: the work folder's contents, and the
    // temporary files of copies that never got their final name. Only while
    // no other copy of the program writes to the library (it holds the
    // library's lock): then nothing is touched and false is returned.
    bool clearLeftovers() const;

private:
    std::filesystem::path m_path;
    FileDescriptor m_library;
    std::string m_openError;
};

} // namespace yomikura
