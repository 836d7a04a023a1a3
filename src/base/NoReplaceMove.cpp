/*
 * Moves a file to a name that must not exist yet, never replacing an entry already there. A rename
 * with RENAME_NOREPLACE is tried first. Where the file systems differ or the flag is refused, the
 * file is copied into a randomly named temporary in the destination folder. placeWithoutReplacing
 * then gives that temporary its final name by the same kind of rename, or by a hard link. The
 * temporary is unlinked on every failure, and the source only once the text holds its final name.
 */
#include "base/NoReplaceMove.h"

#include "base/FileDescriptor.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <system_error>
#include <unistd.h>

namespace yomikura {

namespace {

MoveResult failure(MoveStatus status, int error)
{
    // The category's text is made with strerror_r: safe on the run's thread.
    return {status, std::system_category().message(error)};
}

} // namespace

std::string freshPartialName()
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::random_device random;
    std::string name(kPartialPrefix);
    // Each of the two random values gives eight hex digits from its low 32 bits, lowest nibble
    // first: 0x1234 gives "43210000", so the name has 16 digits between prefix and suffix.
    for (const unsigned value : {random(), random()}) {
        for (int shift = 0; shift < 32; shift += 4)
            name.push_back(kDigits[(value >> shift) & 0xF]);
    }
    return name.append(kPartialSuffix);
}

namespace {

// Returns 0 or the errno of the failed read or write.
int copyContents(int in, int out)
{
    // Each read is written out in full before the next read, and a short write continues from
    // where it stopped.
    std::array<char, 64 * 1024> buffer;
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        // A read interrupted by a signal is retried. End of file (0) ends the copy with 0, and any
        // other failure returns its errno.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got == 0 ? 0 : errno;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, buffer.data() + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno != EINTR)
                return errno;
            done += put > 0 ? put : 0;
        }
    }
}

// Where the file system cannot rename without replacing, a new hard link
// refuses an existing name just the same.
int linkWithoutReplacing(int dir, const std::string& from, const std::string& to)
{
    // linkat fails with EEXIST when toName is taken, so checking for the name and placing the file
    // are one step. Once linked, the temporary's own name is dropped.
    if (::linkat(dir, from.c_str(), dir, to.c_str(), 0) != 0)
        return errno;
    ::unlinkat(dir, from.c_str(), 0);
    return 0;
}

} // namespace

bool isPartialName(std::string_view name) noexcept
{
    return name.starts_with(kPartialPrefix) && name.ends_with(kPartialSuffix);
}

PartialCopy copyToPartial(int fromDir, const std::string& fromName, int toDir)
{
    const FileDescriptor in(::openat(fromDir, fromName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!in.valid())
        return {{}, errno};
    std::string name;
    FileDescriptor out;
    // O_EXCL makes the open fail rather than reuse a name in use. A clash (EEXIST) draws a fresh
    // name, up to 16 times, and any other error ends the copy at once.
    for (int attempt = 0; attempt < 16 && !out.valid(); ++attempt) {
        name = freshPartialName();
        out = FileDescriptor(
            ::openat(toDir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!out.valid() && errno != EEXIST)
            return {{}, errno};
    }
    if (!out.valid())
        return {{}, EEXIST};
    int error = copyContents(in.get(), out.get());
    // Closing may report a write that failed late: it is the copy's failure.
    if (!out.close() && error == 0)
        error = errno != 0 ? errno : EIO;
    if (error != 0) {
        ::unlinkat(toDir, name.c_str(), 0);
        return {{}, error};
    }
    return {name, 0};
}

MoveResult placeWithoutReplacing(int dir, const std::string& partialName, const std::string& toName)
{
    int error = 0;
    if (::renameat2(dir, partialName.c_str(), dir, toName.c_str(), RENAME_NOREPLACE) != 0) {
        error = errno;
        // EINVAL or ENOSYS means this file system refuses the flag, so the hard-link route is
        // taken instead. EEXIST and every other error are final.
        if (error == EINVAL || error == ENOSYS)
            error = linkWithoutReplacing(dir, partialName, toName);
    }
    if (error == 0)
        return {MoveStatus::Moved, {}};
    ::unlinkat(dir, partialName.c_str(), 0);
    return failure(error == EEXIST ? MoveStatus::TargetExists : MoveStatus::Failed, error);
}

MoveResult moveWithoutReplacing(int fromDir, const std::string& fromName, int toDir,
                                const std::string& toName)
{
    if (::renameat2(fromDir, fromName.c_str(), toDir, toName.c_str(), RENAME_NOREPLACE) == 0)
        return {MoveStatus::Moved, {}};
    const int error = errno;
    // Only EXDEV, EINVAL and ENOSYS lead on to the copy. Every other error returns with the source
    // untouched.
    switch (error) {
    case EEXIST:
        return failure(MoveStatus::TargetExists, error);
    case EXDEV:  // another file system
    case EINVAL: // a file system that cannot rename without replacing
    case ENOSYS:
        break;
    default:
        return failure(MoveStatus::Failed, error);
    }
    const PartialCopy copy = copyToPartial(fromDir, fromName, toDir);
    if (copy.error != 0)
        return failure(MoveStatus::Failed, copy.error);
    const MoveResult placed = placeWithoutReplacing(toDir, copy.name, toName);
    // The source is unlinked only once the copy holds its final name, so a failed placement leaves
    // the original where it was.
    if (placed.status == MoveStatus::Moved)
        ::unlinkat(fromDir, fromName.c_str(), 0);
    return placed;
}

MoveResult moveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to)
{
    const auto openParent = [](const std::filesystem::path& path) {
        // A bare file name has no parent path, so the current folder stands in: "book.txt" opens
        // ".".
        const std::filesystem::path parent = path.has_parent_path() ? path.parent_path() : ".";
        return FileDescriptor(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    };
    const FileDescriptor fromDir = openParent(from);
    const FileDescriptor toDir = openParent(to);
    if (!fromDir.valid() || !toDir.valid())
        return failure(MoveStatus::Failed, errno);
    return moveWithoutReplacing(fromDir.get(), from.filename().string(), toDir.get(), to.filename().string());
}

} // namespace yomikura
