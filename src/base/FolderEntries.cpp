#include "base/FolderEntries.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace yomikura {

namespace {

struct FolderListingCloser
{
    void operator()(DIR* listing) const noexcept { ::closedir(listing); }
};
using FolderListing = std::unique_ptr<DIR, FolderListingCloser>;

bool isDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

} // namespace

FileDescriptor openFolderNoFollow(int dir, const std::string& name)
{
    return FileDescriptor(::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

FileDescriptor openFolderThroughLinks(int dir, const std::string& name)
{
    return FileDescriptor(::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

std::vector<std::string> entryNames(int folder, bool& ok)
{
    std::vector<std::string> names;
    // The listing takes a descriptor of its own over, read from the start.
    const int own = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const FolderListing listing(own >= 0 ? ::fdopendir(own) : nullptr);
    if (!listing) {
        if (own >= 0)
            ::close(own);
        ok = false;
        return names;
    }
    errno = 0;
    while (const dirent* entry = ::readdir(listing.get())) {
        if (!isDotOrDotDot(entry->d_name))
            names.emplace_back(entry->d_name);
    }
    ok = errno == 0;
    return names;
}

bool removeEntry(int dir, const std::string& name)
{
    if (::unlinkat(dir, name.c_str(), 0) == 0 || errno == ENOENT)
        return true;
    if (errno != EISDIR)
        return false;
    // A folder: opened without following, so if a link has taken its place
    // meanwhile the open fails and nothing behind the link is touched.
    const FileDescriptor folder = openFolderNoFollow(dir, name);
    if (!folder.valid())
        return false;
    const bool emptied = clearFolder(folder.get());
    return emptied && (::unlinkat(dir, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT);
}

bool clearFolder(int folder)
{
    bool ok = true;
    for (const std::string& name : entryNames(folder, ok))
        ok = removeEntry(folder, name) && ok;
    return ok;
}

} // namespace yomikura
