#include "library/LibraryFolder.h"

#include "base/FileLock.h"
#include "base/FolderEntries.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace yomikura {

namespace {

// Opens the folder's ".hidden" only when it is a regular file of its own:
// never through a link (which could make the program append to a file
// elsewhere), and never a FIFO or device (opening a FIFO would wait for a
// writer for good). Non-blocking, so the open itself cannot hang.
FileDescriptor openHiddenList(int folder)
{
    FileDescriptor fd(
        ::openat(folder, ".hidden", O_RDWR | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644));
    struct stat info
    {
    };
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    return fd;
}

// Whether the list holds the name as a line of its own. Read in chunks and
// only until the name is found, so a huge list costs no more memory than one
// chunk.
bool listsName(int fd, std::string_view name)
{
    std::array<char, 64 * 1024> chunk{};
    std::string line;
    for (;;) {
        const ssize_t got = ::read(fd, chunk.data(), chunk.size());
        if (got <= 0)
            return !line.empty() && line == name;
        for (ssize_t i = 0; i < got; ++i) {
            const char c = chunk[static_cast<std::size_t>(i)];
            if (c == '\n') {
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                if (line == name)
                    return true;
                line.clear();
            } else if (line.size() <= name.size() + 1) {
                // A longer line cannot be the name; its rest is not kept.
                line.push_back(c);
            }
        }
    }
}

bool endsWithLineBreak(int fd)
{
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0 || info.st_size == 0)
        return true;
    char last = 0;
    return ::pread(fd, &last, 1, info.st_size - 1) == 1 && last == '\n';
}

std::string systemText(int error)
{
    return std::system_category().message(error);
}

MoveResult moveFailure(std::string error)
{
    return {MoveStatus::Failed, std::move(error)};
}

bool isPlainComponent(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

bool isPlainPath(const std::filesystem::path& relative)
{
    if (relative.empty())
        return false;
    for (const std::filesystem::path& part : relative) {
        if (!isPlainComponent(part.string()))
            return false;
    }
    return true;
}

// Deletes the temporary files of whole-file copies below the folder, which
// only a killed run leaves. Folders are opened without following links.
bool removePartialsBelow(int folder)
{
    bool ok = true;
    for (const std::string& name : entryNames(folder, ok)) {
        struct stat info
        {
        };
        if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISREG(info.st_mode) && isPartialName(name)) {
            ok = ::unlinkat(folder, name.c_str(), 0) == 0 && ok;
        } else if (S_ISDIR(info.st_mode)) {
            const FileDescriptor below = openFolderNoFollow(folder, name);
            ok = below.valid() && removePartialsBelow(below.get()) && ok;
        }
    }
    return ok;
}

// A second name for the old text in the kept folder: a hard link where the
// two share a file system, else a whole copy.
MoveResult keepAside(int fromDir, const std::string& name, int keptDir, const std::string& keptName)
{
    if (::linkat(fromDir, name.c_str(), keptDir, keptName.c_str(), 0) == 0)
        return {MoveStatus::Moved, {}};
    if (errno != EXDEV && errno != EPERM)
        return {errno == EEXIST ? MoveStatus::TargetExists : MoveStatus::Failed, systemText(errno)};
    const PartialCopy copy = copyToPartial(fromDir, name, keptDir);
    if (copy.error != 0)
        return moveFailure(systemText(copy.error));
    return placeWithoutReplacing(keptDir, copy.name, keptName);
}

} // namespace

std::filesystem::path LibraryFolder::libraryFolderOf(const std::filesystem::path& programFolder)
{
    return programFolder /
           std::filesystem::path(std::u8string_view(
               reinterpret_cast<const char8_t*>(kLibraryFolderName.data()), kLibraryFolderName.size()));
}

LibraryFolder::LibraryFolder(const std::filesystem::path& programFolder, WhenMissing missing)
    : m_path(libraryFolderOf(programFolder))
{
    std::error_code error;
    if (missing == WhenMissing::Make)
        std::filesystem::create_directories(m_path, error);
    m_library = FileDescriptor(::open(m_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!m_library.valid())
        m_openError = error ? error.message() : systemText(errno);
}

std::filesystem::path LibraryFolder::workFolderPath() const
{
    return m_path / kWorkFolderName;
}

FileDescriptor LibraryFolder::openWorkFolder(std::string& error) const
{
    if (!isOpen()) {
        error = m_openError;
        return {};
    }
    const std::string name(kWorkFolderName);
    struct stat info
    {
    };
    // Anything but a real folder goes: a link as the link, never its target.
    if (::fstatat(descriptor(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(info.st_mode))
        ::unlinkat(descriptor(), name.c_str(), 0);
    const bool made = ::mkdirat(descriptor(), name.c_str(), 0777) == 0;
    if (!made && errno != EEXIST) {
        error = systemText(errno);
        return {};
    }
    FileDescriptor folder = openFolderNoFollow(descriptor(), name);
    if (!folder.valid()) {
        error = systemText(errno);
        return {};
    }
    if (made)
        hideWorkFolder();
    return folder;
}

bool LibraryFolder::clearWorkFolder() const
{
    std::string error;
    const FileDescriptor folder = openWorkFolder(error);
    return folder.valid() && clearFolder(folder.get());
}

bool LibraryFolder::removeWorkFolder() const
{
    return isOpen() && removeEntry(descriptor(), std::string(kWorkFolderName));
}

FileDescriptor LibraryFolder::makeFolders(const std::filesystem::path& relative, std::string& error) const
{
    if (!isOpen()) {
        error = m_openError;
        return {};
    }
    FileDescriptor folder;
    for (const std::filesystem::path& part : relative) {
        const std::string name = part.string();
        if (!isPlainComponent(name)) {
            error = "not a name below the library: " + relative.string();
            return {};
        }
        const int parent = folder.valid() ? folder.get() : descriptor();
        if (::mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST) {
            error = systemText(errno);
            return {};
        }
        folder = openFolderThroughLinks(parent, name);
        if (!folder.valid()) {
            error = systemText(errno);
            return {};
        }
    }
    if (!folder.valid())
        folder = FileDescriptor(::openat(descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return folder;
}

bool LibraryFolder::ensureFolders(const std::filesystem::path& relative, std::string& error) const
{
    struct stat status
    {
    };
    if (isOpen() && isPlainPath(relative) && ::fstatat(descriptor(), relative.c_str(), &status, 0) == 0 &&
        S_ISDIR(status.st_mode))
        return true;
    return makeFolders(relative, error).valid();
}

MoveResult LibraryFolder::fileText(int fromDir, const std::string& fromName,
                                   const std::filesystem::path& relative) const
{
    // The work's folders nearly always stand already: the download made
    // them. A rename by the path walks folder links as makeFolders does and
    // spares opening them; whatever stops it (a folder missing, another file
    // system, a name taken) takes the long way, which tells what it was.
    if (isOpen() && isPlainPath(relative) &&
        ::renameat2(fromDir, fromName.c_str(), descriptor(), relative.c_str(), RENAME_NOREPLACE) == 0)
        return {MoveStatus::Moved, {}};
    std::string error;
    const FileDescriptor folder = makeFolders(relative.parent_path(), error);
    if (!folder.valid())
        return moveFailure(error);
    return moveWithoutReplacing(fromDir, fromName, folder.get(), relative.filename().string());
}

MoveResult LibraryFolder::replaceText(int fromDir, const std::string& fromName,
                                      const std::filesystem::path& relative,
                                      const std::filesystem::path& keptRelative) const
{
    std::string error;
    const FileDescriptor folder = makeFolders(relative.parent_path(), error);
    if (!folder.valid())
        return moveFailure(error);
    const FileDescriptor keptFolder = makeFolders(keptRelative.parent_path(), error);
    if (!keptFolder.valid())
        return moveFailure(error);
    const std::string name = relative.filename().string();
    const MoveResult kept = keepAside(folder.get(), name, keptFolder.get(), keptRelative.filename().string());
    if (kept.status != MoveStatus::Moved)
        return moveFailure("the older text could not be kept: " + kept.error);

    // The new text waits whole under a temporary name beside the old one,
    // then takes its place in a single rename.
    PartialCopy partial{freshPartialName(), 0};
    if (::renameat2(fromDir, fromName.c_str(), folder.get(), partial.name.c_str(), RENAME_NOREPLACE) != 0)
        partial = copyToPartial(fromDir, fromName, folder.get());
    if (partial.error != 0)
        return moveFailure(systemText(partial.error));
    if (::renameat(folder.get(), partial.name.c_str(), folder.get(), name.c_str()) != 0) {
        const int renameError = errno;
        ::unlinkat(folder.get(), partial.name.c_str(), 0);
        return moveFailure(systemText(renameError));
    }
    ::unlinkat(fromDir, fromName.c_str(), 0);
    return {MoveStatus::Moved, {}};
}

bool LibraryFolder::holdsFile(const std::filesystem::path& relative) const
{
    if (!isOpen())
        return false;
    FileDescriptor folder(::openat(descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (const std::filesystem::path& part : relative.parent_path()) {
        folder = openFolderThroughLinks(folder.get(), part.string());
        if (!folder.valid())
            return false;
    }
    struct stat info
    {
    };
    return ::fstatat(folder.get(), relative.filename().c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(info.st_mode);
}

std::optional<FileLock> LibraryFolder::tryLock(const std::filesystem::path& libraryFolder,
                                               bool* heldByAnother)
{
    return FileLock::tryAcquire(libraryFolder, kLockFileName, heldByAnother);
}

bool LibraryFolder::flush() const
{
    return isOpen() && ::syncfs(descriptor()) == 0;
}

bool LibraryFolder::clearLeftovers() const
{
    if (!isOpen())
        return false;
    const std::optional<FileLock> lock = tryLock(m_path);
    if (!lock)
        return false;
    bool cleared = clearWorkFolder();
    // Only a run that ended without releasing its lock can have left a
    // temporary copy: the walk is saved on every other start.
    if (lock->previousHolderWasKilled())
        cleared = removePartialsBelow(descriptor()) && cleared;
    return cleared;
}

void LibraryFolder::hideWorkFolder() const
{
    const std::string name(kWorkFolderName);
    const FileDescriptor fd = openHiddenList(descriptor());
    if (!fd.valid() || listsName(fd.get(), name))
        return;
    const std::string entry = (endsWithLineBreak(fd.get()) ? "" : "\n") + name + "\n";
    // Best effort: a list that cannot be written leaves the folder visible.
    [[maybe_unused]] const ssize_t written = ::write(fd.get(), entry.data(), entry.size());
}

} // namespace yomikura
