/*
 * Gives two fingerprints of a stored text. The cheap one is size and modification time in
 * nanoseconds, from lstat. The costly one is a SHA-256 read through OpenSSL's EVP interface in 64
 * KiB chunks. Both return nothing for anything but a regular file reached without following a
 * final symbolic link.
 */
#include "library/TextFingerprint.h"

#include "base/FileDescriptor.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace yomikura {

namespace {

struct DigestContextFree
{
    // Used as the unique_ptr deleter, so every early return frees the context.
    void operator()(EVP_MD_CTX* context) const noexcept { EVP_MD_CTX_free(context); }
};

std::string hex(const unsigned char* bytes, unsigned int size)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (unsigned int i = 0; i < size; ++i) {
        // High nibble first: byte 0xa3 gives "a3".
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0xf];
    }
    return text;
}

} // namespace

std::optional<FileStamp> fileStamp(const std::filesystem::path& file)
{
    struct stat status
    {
    };
    if (::lstat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    // Seconds 2 with nanoseconds 5 give 2000000005.
    return FileStamp{static_cast<std::int64_t>(status.st_size),
                     static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 +
                         status.st_mtim.tv_nsec};
}

std::string sha256Hex(const std::filesystem::path& file)
{
    // O_NOFOLLOW makes open fail on a link. O_NONBLOCK keeps open from hanging on a FIFO, which
    // the check below then rejects.
    const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat status
    {
    };
    // fstat on the open descriptor tests the very file that is read.
    if (!fd.valid() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    const std::unique_ptr<EVP_MD_CTX, DigestContextFree> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return {};
    std::array<unsigned char, 64 * 1024> buffer{};
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer.data(), buffer.size());
        // A read cut short by a signal is retried.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return {};
        if (got == 0)
            break;
        if (EVP_DigestUpdate(context.get(), buffer.data(), static_cast<std::size_t>(got)) != 1)
            return {};
    }
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(context.get(), digest.data(), &size) != 1)
        return {};
    return hex(digest.data(), size);
}

} // namespace yomikura
