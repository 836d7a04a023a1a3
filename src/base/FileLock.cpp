#include "base/FileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace yomikura {

namespace {

constexpr std::string_view kHeldMark = "held\n";

// The lock file, never opened through a link: a link in its place is
// removed (never what it points to) and a file of the program's own made.
// Non-blocking, so a FIFO in its place cannot hang the open.
FileDescriptor openLockFile(int folder, const std::string& name)
{
    constexpr int kFlags = O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    FileDescriptor file(::openat(folder, name.c_str(), kFlags, 0644));
    if (!file.valid() && errno == ELOOP && ::unlinkat(folder, name.c_str(), 0) == 0)
        file = FileDescriptor(::openat(folder, name.c_str(), kFlags, 0644));
    struct stat info
    {
    };
    if (!file.valid() || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    return file;
}

void tellHeld(bool* heldByAnother, bool held)
{
    if (heldByAnother)
        *heldByAnother = held;
}

} // namespace

std::optional<FileLock> FileLock::tryAcquire(const std::filesystem::path& folder, std::string_view fileName,
                                             bool* heldByAnother)
{
    tellHeld(heldByAnother, false);
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid())
        return std::nullopt;
    FileDescriptor file = openLockFile(dir.get(), std::string(fileName));
    if (!file.valid())
        return std::nullopt;
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
        tellHeld(heldByAnother, errno == EWOULDBLOCK);
        return std::nullopt;
    }
    struct stat info
    {
    };
    const bool marked = ::fstat(file.get(), &info) == 0 && info.st_size > 0;
    // Best effort: without the mark only the clean-up after a kill is lost.
    [[maybe_unused]] const ssize_t written = ::pwrite(file.get(), kHeldMark.data(), kHeldMark.size(), 0);
    return FileLock(std::move(file), true, marked);
}

std::optional<FileLock> FileLock::tryAcquireFolder(const std::filesystem::path& folder, bool* heldByAnother)
{
    tellHeld(heldByAnother, false);
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid())
        return std::nullopt;
    if (::flock(dir.get(), LOCK_EX | LOCK_NB) != 0) {
        tellHeld(heldByAnother, errno == EWOULDBLOCK);
        return std::nullopt;
    }
    return FileLock(std::move(dir), false, false);
}

FileLock::FileLock(FileDescriptor file, bool marked, bool previousHolderWasKilled)
    : m_file(std::move(file))
    , m_marked(marked)
    , m_previousHolderWasKilled(previousHolderWasKilled)
{
}

FileLock& FileLock::operator=(FileLock&& other) noexcept
{
    if (this != &other) {
        release();
        m_file = std::move(other.m_file);
        m_marked = other.m_marked;
        m_previousHolderWasKilled = other.m_previousHolderWasKilled;
    }
    return *this;
}

FileLock::~FileLock()
{
    release();
}

void FileLock::release() noexcept
{
    if (!m_file.valid())
        return;
    if (m_marked) {
        [[maybe_unused]] const int truncated = ::ftruncate(m_file.get(), 0);
    }
    // Closing the only descriptor of the open file drops the lock.
    m_file.close();
}

} // namespace yomikura
