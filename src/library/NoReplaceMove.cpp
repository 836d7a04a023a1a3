#include "library/NoReplaceMove.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <system_error>
#include <unistd.h>

namespace yomikura {

namespace {

struct FileCloser
{
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

MoveResult failure(MoveStatus status, int error)
{
    // The category's text is made with strerror_r: safe on the run's thread.
    return {status, std::system_category().message(error)};
}

// Returns 0 or the errno of the failed read or write.
int copyContents(std::FILE* in, std::FILE* out)
{
    std::array<char, 64 * 1024> buffer;
    for (;;) {
        const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), in);
        if (got > 0 && std::fwrite(buffer.data(), 1, got, out) != got)
            return errno != 0 ? errno : EIO;
        if (got < buffer.size())
            return std::ferror(in) ? (errno != 0 ? errno : EIO) : 0;
    }
}

MoveResult copyThenDelete(const std::filesystem::path& from, const std::filesystem::path& to)
{
    const File in(std::fopen(from.c_str(), "rb"));
    if (!in)
        return failure(MoveStatus::Failed, errno);
    // "x" creates the file exclusively (O_EXCL): it fails if the name exists.
    File out(std::fopen(to.c_str(), "wbx"));
    if (!out)
        return failure(errno == EEXIST ? MoveStatus::TargetExists : MoveStatus::Failed, errno);

    errno = 0;
    int error = copyContents(in.get(), out.get());
    // Closing writes the last buffered bytes, so its failure is the copy's.
    if (std::fclose(out.release()) != 0 && error == 0)
        error = errno != 0 ? errno : EIO;
    if (error != 0) {
        ::unlink(to.c_str());
        return failure(MoveStatus::Failed, error);
    }
    ::unlink(from.c_str());
    return {MoveStatus::Moved, {}};
}

} // namespace

MoveResult moveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return {MoveStatus::Moved, {}};
    const int error = errno;
    switch (error) {
    case EEXIST:
        return failure(MoveStatus::TargetExists, error);
    case EXDEV:  // another file system
    case EINVAL: // a file system that cannot rename without replacing
    case ENOSYS:
        return copyThenDelete(from, to);
    default:
        return failure(MoveStatus::Failed, error);
    }
}

} // namespace yomikura
