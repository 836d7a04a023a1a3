#include "library/WorkFolder.h"

#include "net/FileDescriptor.h"

#include <array>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace yomikura {

namespace {

const std::filesystem::path kLibraryFolderName = std::filesystem::path(u8"青空文庫");
const std::filesystem::path kWorkFolderName = "temp";

// Opens the folder's ".hidden" only when it is a regular file of its own:
// never through a link (which could make the program append to a file
// elsewhere), and never a FIFO or device (opening a FIFO would wait for a
// writer for good). Non-blocking, so the open itself cannot hang.
FileDescriptor openHiddenList(const std::filesystem::path& file, int access)
{
    FileDescriptor fd(::open(file.c_str(), access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644));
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
    const FileDescriptor fd = openHiddenList(list, O_RDWR | O_CREAT | O_APPEND);
    if (!fd.valid() || listsName(fd.get(), name))
        return;
    const std::string entry = (endsWithLineBreak(fd.get()) ? "" : "\n") + name + "\n";
    // Best effort: a list that cannot be written leaves the folder visible.
    [[maybe_unused]] const ssize_t written = ::write(fd.get(), entry.data(), entry.size());
}

} // namespace yomikura
