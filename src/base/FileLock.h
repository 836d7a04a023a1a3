#pragma once

#include "base/FileDescriptor.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace yomikura {

// One writer at a time: an advisory lock (flock) held for as long as the
// object lives. The system drops it when the holder ends in any way, a kill
// included, so a lock never outlives its program. Two objects of one process
// exclude each other too.
//
// A lock on a file of its own leaves a mark in that file that only a release
// removes, so the next holder can tell that the one before it was killed
// half-way and left work to clear. A lock on a folder itself keeps no mark.
class FileLock
{
public:
    // The lock of the file fileName in folder (both made when missing).
    // Nothing when another holds it or the file cannot be made;
    // heldByAnother, when given, tells the two apart.
    static std::optional<FileLock> tryAcquire(const std::filesystem::path& folder, std::string_view fileName,
                                              bool* heldByAnother = nullptr);

    // The lock of a folder itself, with no file of its own. Nothing when
    // another holds it or the folder cannot be opened.
    static std::optional<FileLock> tryAcquireFolder(const std::filesystem::path& folder,
                                                    bool* heldByAnother = nullptr);

    FileLock(FileLock&&) noexcept = default;
    FileLock& operator=(FileLock&&) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    // The holder before this one ended without releasing the lock.
    bool previousHolderWasKilled() const noexcept { return m_previousHolderWasKilled; }

private:
    FileLock(FileDescriptor file, bool marked, bool previousHolderWasKilled);
    void release() noexcept;

    FileDescriptor m_file;
    bool m_marked = false;
    bool m_previousHolderWasKilled = false;
};

} // namespace yomikura
