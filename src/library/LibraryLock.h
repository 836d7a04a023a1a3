#pragma once

#include "net/FileDescriptor.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace yomikura {

// One writer at a time: an advisory lock (flock) on a small file in a
// folder, held for as long as the object lives. The system drops it when
// the holder ends in any way, a kill included, so a lock never outlives
// its program. Two objects of one process exclude each other too.
//
// A store run holds the library's lock for its whole length. The holder
// leaves a mark in the file that only a release removes, so the next holder
// can tell that the one before it was killed half-way and left work to
// clear.
class LibraryLock
{
public:
    static constexpr std::string_view kLockFileName = ".lock";

    // The lock of the library folder (made when missing); nothing when
    // another holds it or the lock file cannot be made.
    static std::optional<LibraryLock> tryAcquire(const std::filesystem::path& libraryFolder);
    // The same, telling when nothing is returned whether another holds the
    // lock (rather than the lock file failing to open).
    static std::optional<LibraryLock> tryAcquire(const std::filesystem::path& libraryFolder,
                                                 bool& heldByAnother);

    // The same lock on a file of another name in another folder, such as
    // the one that serialises catalogue fetches on the program folder.
    static std::optional<LibraryLock> tryAcquireIn(const std::filesystem::path& folder,
                                                   std::string_view lockFileName);
    static std::optional<LibraryLock> tryAcquireIn(const std::filesystem::path& folder,
                                                   std::string_view lockFileName, bool& heldByAnother);

    // The lock of a folder itself, with no file of its own: the program
    // folder's, which serialises catalogue fetches of two copies. Nothing
    // when another holds it (heldByAnother then says so) or the folder
    // cannot be opened. No mark is kept.
    static std::optional<LibraryLock> tryAcquireFolder(const std::filesystem::path& folder,
                                                       bool& heldByAnother);

    LibraryLock(LibraryLock&&) noexcept = default;
    LibraryLock& operator=(LibraryLock&&) noexcept;
    LibraryLock(const LibraryLock&) = delete;
    LibraryLock& operator=(const LibraryLock&) = delete;
    ~LibraryLock();

    // The holder before this one ended without releasing the lock.
    bool previousHolderWasKilled() const noexcept { return m_previousHolderWasKilled; }

private:
    LibraryLock(FileDescriptor file, bool marked, bool previousHolderWasKilled);
    void release() noexcept;

    FileDescriptor m_file;
    bool m_marked = false;
    bool m_previousHolderWasKilled = false;
};

} // namespace yomikura
