#include "net/ZipExtractor.h"

#include "base/FileDescriptor.h"
#include "base/Utf8.h"
#include "net/WholeInflater.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <iconv.h>
#include <libdeflate.h>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <type_traits>
#include <unistd.h>
#include <utility>
#include <vector>

namespace yomikura {

// What one extraction leaves for the next: the inflater and its buffers,
// so a run of many small archives does not build them anew for each.
struct ExtractBuffers
{
    WholeInflater inflater;
    std::vector<char> deflated;
    std::vector<char> chunk;
};

namespace {

// Members up to this size are inflated whole in memory and written at once;
// larger ones, and those whose declared size lies, through a buffer of
// kChunkBytes straight to disk.
constexpr std::uint64_t kWholeMemberBytes = 8 * 1024 * 1024;
constexpr std::size_t kChunkBytes = 64 * 1024;

// A member is written under a name of this form first and renamed into
// place once complete, so a file it replaces survives a damaged member.
constexpr std::string_view kPartialPrefix = ".unpacking-";
constexpr int kPartialNameAttempts = 100;

// A file made by the extraction is always a new one, never reached through a
// link.
constexpr int kNewFileFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;

struct ZipArchiveCloser
{
    // The archive is only read: discard, never write anything back.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipArchiveCloser>;

struct ZipMemberCloser
{
    void operator()(zip_file_t* member) const { zip_fclose(member); }
};
using ZipMember = std::unique_ptr<zip_file_t, ZipMemberCloser>;

struct IconvCloser
{
    void operator()(std::remove_pointer_t<iconv_t>* handle) const { iconv_close(handle); }
};
using IconvHandle = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser>;

std::string systemText(int error)
{
    return std::error_code(error, std::system_category()).message();
}

std::string zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

std::filesystem::path pathFromUtf8(std::string_view text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// The bytes converted to UTF-8, or nothing when they are not valid text in
// the given encoding.
std::optional<std::string> convertToUtf8(std::string_view bytes, const char* encoding)
{
    const iconv_t handle = iconv_open("UTF-8", encoding);
    if (handle == reinterpret_cast<iconv_t>(-1)) {
        return std::nullopt;
    }
    const IconvHandle owner(handle);
    std::string input(bytes);
    // One byte of Shift_JIS (a half-width katakana) takes three in UTF-8.
    std::string output(input.size() * 3, '\0');
    char* in = input.data();
    std::size_t inLeft = input.size();
    char* out = output.data();
    std::size_t outLeft = output.size();
    const auto failed = static_cast<std::size_t>(-1);
    if (iconv(handle, &in, &inLeft, &out, &outLeft) == failed ||
        iconv(handle, nullptr, nullptr, &out, &outLeft) == failed) {
        return std::nullopt;
    }
    output.resize(output.size() - outLeft);
    return output;
}

// A member's name as UTF-8. Names are taken as they are when they are UTF-8
// already, else as Shift_JIS (Japanese Windows archivers write that without
// saying so), else as libzip reads them: CP437, which gives every byte a
// character.
//
// libzip only checks that a name has the shape of UTF-8: an overlong form, an
// encoded surrogate or a code point past U+10FFFF passes, flagged as UTF-8 or
// not, and comes back from its guess unchanged. Such a guess is not taken;
// the bytes are read as CP437 here instead, so the result is always valid
// UTF-8.
std::string memberName(zip_t* archive, zip_uint64_t index)
{
    const char* raw = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
    if (raw == nullptr) {
        return {};
    }
    if (utf8::isValid(raw)) {
        return raw;
    }
    if (auto name = convertToUtf8(raw, "CP932")) {
        return *name;
    }
    const char* guessed = zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
    if (guessed != nullptr && utf8::isValid(guessed)) {
        return guessed;
    }
    return convertToUtf8(raw, "CP437").value_or(std::string());
}

bool isSymbolicLink(zip_t* archive, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) {
        return false;
    }
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

bool isAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Where a member goes below the target folder, or why it goes nowhere.
struct MemberPath
{
    std::vector<std::string> parts; // folders, then the file's own name
    bool folder = false;            // a folder entry: nothing to write
    std::string refusal;            // empty when the member may be written
};

std::vector<std::string_view> splitAtSlashes(std::string_view name)
{
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t slash = name.find('/', start);
        parts.push_back(name.substr(start, slash - start));
        if (slash == std::string_view::npos) {
            return parts;
        }
        start = slash + 1;
    }
}

// Backslashes count as separators: old Windows archivers store them, and a
// "..\" must not slip past as part of a name. Only ".." that stays inside
// the target folder is allowed; it is resolved here, by name, so the file
// system never gets to resolve it.
MemberPath memberPath(std::string name)
{
    MemberPath path;
    if (name.empty()) {
        path.refusal = "empty name";
        return path;
    }
    std::replace(name.begin(), name.end(), '\\', '/');
    if (name.front() == '/') {
        path.refusal = "absolute path";
        return path;
    }
    if (name.size() >= 2 && name[1] == ':' && isAsciiLetter(name[0])) {
        path.refusal = "drive letter";
        return path;
    }
    const std::vector<std::string_view> parts = splitAtSlashes(name);
    for (const std::string_view part : parts) {
        if (part == "..") {
            if (path.parts.empty()) {
                path.refusal = "leads outside the target folder";
                return path;
            }
            path.parts.pop_back();
        } else if (!part.empty() && part != ".") {
            path.parts.emplace_back(part);
        }
    }
    path.folder = parts.back().empty();
    if (!path.folder && (path.parts.empty() || parts.back() == "." || parts.back() == "..")) {
        path.refusal = "names a folder, not a file";
    }
    return path;
}

std::filesystem::path joined(std::span<const std::string> parts)
{
    std::filesystem::path path;
    for (const std::string& part : parts) {
        path /= pathFromUtf8(part);
    }
    return path;
}

bool isLink(int folder, const std::string& name)
{
    struct stat status;
    return ::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode);
}

bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Each member's entry of the central directory. Read once: libzip converts
// each entry's time on every call, which asks the system for the time zone.
std::vector<zip_stat_t> memberStats(zip_t* archive, zip_uint64_t count)
{
    std::vector<zip_stat_t> stats(count);
    for (zip_uint64_t index = 0; index < count; ++index) {
        if (zip_stat_index(archive, index, 0, &stats[index]) != 0) {
            zip_stat_init(&stats[index]);
        }
    }
    return stats;
}

std::uint64_t declaredTotal(const std::vector<zip_stat_t>& stats)
{
    std::uint64_t total = 0;
    for (const zip_stat_t& stat : stats) {
        if ((stat.valid & ZIP_STAT_SIZE) != 0) {
            total = stat.size > std::numeric_limits<std::uint64_t>::max() - total
                        ? std::numeric_limits<std::uint64_t>::max()
                        : total + stat.size;
        }
    }
    return total;
}

// Whether a member can be read raw and inflated in one piece: deflated, not
// encrypted, and small enough to hold whole.
bool inflatesWhole(const zip_stat_t& stat)
{
    constexpr zip_uint64_t needed =
        ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
    return (stat.valid & needed) == needed && stat.comp_method == ZIP_CM_DEFLATE &&
           stat.encryption_method == ZIP_EM_NONE && stat.size <= kWholeMemberBytes &&
           stat.comp_size <= kWholeMemberBytes;
}

std::string sizeMismatchText(std::uint64_t declared, std::uint64_t inflated, bool more)
{
    const std::string declaredText = std::to_string(declared) + " bytes its entry declares";
    if (more) {
        return "inflates to more than the " + declaredText;
    }
    return "inflates to " + std::to_string(inflated) + " bytes, not the " + declaredText;
}

std::string tooLargeText(std::uint64_t cap)
{
    return "the members inflate to more than " + std::to_string(cap) + " bytes";
}

// A folder below the target, opened; or the reason it could not be.
struct OpenedFolder
{
    FileDescriptor owned; // empty for the target itself
    int fd = -1;
    std::string refusal; // a folder on the way is a link
    std::string error;   // the system's text
};

// A file being written under a passing name in its folder.
struct PartialFile
{
    FileDescriptor fd;
    std::string name;
    int error = 0; // errno when fd is not valid
};

// One run over the members of an open archive. Every file and folder is
// created relative to an open folder with O_NOFOLLOW, so a link already
// lying in the target folder is never followed out of it, and no link is
// ever created.
class Extraction
{
public:
    Extraction(zip_t* archive, std::vector<zip_stat_t> stats, int target, TargetFolder targetState,
               const ExtractLimits& limits, ExtractBuffers& buffers)
        : m_archive(archive)
        , m_stats(std::move(stats))
        , m_target(target)
        , m_targetState(targetState)
        , m_limits(limits)
        , m_inflater(buffers.inflater)
        , m_deflated(buffers.deflated)
        , m_buffer(buffers.chunk)
    {
        m_result.status = ExtractStatus::Ok;
    }

    ExtractResult run() &&
    {
        for (zip_uint64_t index = 0; index < m_stats.size() && m_result.ok(); ++index) {
            extractMember(index);
        }
        return std::move(m_result);
    }

private:
    void extractMember(zip_uint64_t index)
    {
        const std::string name = memberName(m_archive, index);
        MemberPath path = memberPath(name);
        if (path.refusal.empty() && isSymbolicLink(m_archive, index)) {
            path.refusal = "a symbolic link";
        }
        if (!path.refusal.empty()) {
            m_result.refused.push_back({name, path.refusal});
            return;
        }
        const auto folderParts = std::span<const std::string>(path.parts)
                                     .first(path.folder ? path.parts.size() : path.parts.size() - 1);
        m_result.madeFolders = m_result.madeFolders || !folderParts.empty();
        OpenedFolder folder = openFolders(folderParts);
        if (!folder.refusal.empty()) {
            m_result.refused.push_back({name, folder.refusal});
        } else if (!folder.error.empty()) {
            fail(ExtractStatus::WriteFailed, name + ": " + folder.error);
        } else if (!path.folder) {
            writeFile(index, folder.fd, path.parts);
        }
    }

    OpenedFolder openFolders(std::span<const std::string> parts) const
    {
        OpenedFolder folder;
        folder.fd = m_target;
        for (const std::string& part : parts) {
            if (::mkdirat(folder.fd, part.c_str(), 0777) != 0 && errno != EEXIST) {
                folder.error = systemText(errno);
                return folder;
            }
            FileDescriptor next(
                ::openat(folder.fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!next.valid()) {
                const int error = errno;
                if (isLink(folder.fd, part)) {
                    folder.refusal = "a folder on its path is a link";
                } else {
                    folder.error = systemText(error);
                }
                return folder;
            }
            folder.owned = std::move(next);
            folder.fd = folder.owned.get();
        }
        return folder;
    }

    void writeFile(zip_uint64_t index, int folder, const std::vector<std::string>& parts)
    {
        const std::string shownName = joined(parts).string();
        if (m_targetState == TargetFolder::Emptied) {
            // Nothing to keep from a damaged member: the file is made under
            // its own name, unless an earlier member of that name made it.
            FileDescriptor file(::openat(folder, parts.back().c_str(), kNewFileFlags, 0666));
            if (file.valid()) {
                writeNewFile(index, folder, std::move(file), parts, shownName);
                return;
            }
            if (errno != EEXIST) {
                fail(ExtractStatus::WriteFailed, shownName + ": " + systemText(errno));
                return;
            }
        }
        writeReplacing(index, folder, parts, shownName);
    }

    // Under a passing name first, renamed over whatever the name held once
    // the member is complete.
    void writeReplacing(zip_uint64_t index, int folder, const std::vector<std::string>& parts,
                        const std::string& shownName)
    {
        PartialFile partial = createPartial(folder);
        if (!partial.fd.valid()) {
            fail(ExtractStatus::WriteFailed, shownName + ": " + systemText(partial.error));
            return;
        }
        if (!writeMember(index, partial.fd.get(), shownName)) {
            ::unlinkat(folder, partial.name.c_str(), 0);
            return;
        }
        if (!partial.fd.close() ||
            ::renameat(folder, partial.name.c_str(), folder, parts.back().c_str()) != 0) {
            fail(ExtractStatus::WriteFailed, shownName + ": " + systemText(errno));
            ::unlinkat(folder, partial.name.c_str(), 0);
            return;
        }
        m_result.files.push_back(joined(parts));
    }

    void writeNewFile(zip_uint64_t index, int folder, FileDescriptor file,
                      const std::vector<std::string>& parts, const std::string& shownName)
    {
        if (!writeMember(index, file.get(), shownName)) {
            ::unlinkat(folder, parts.back().c_str(), 0);
            return;
        }
        if (!file.close()) {
            fail(ExtractStatus::WriteFailed, shownName + ": " + systemText(errno));
            ::unlinkat(folder, parts.back().c_str(), 0);
            return;
        }
        m_result.files.push_back(joined(parts));
    }

    // Whole in memory when the member allows it, else in chunks.
    bool writeMember(zip_uint64_t index, int fd, const std::string& shownName)
    {
        const zip_stat_t& stat = m_stats[index];
        if (inflatesWhole(stat)) {
            const std::optional<bool> written = writeWhole(index, stat, fd, shownName);
            if (written) {
                return *written;
            }
        }
        const ZipMember member(zip_fopen_index(m_archive, index, 0));
        if (!member) {
            fail(ExtractStatus::ReadFailed, shownName + ": " + zip_strerror(m_archive));
            return false;
        }
        return inflate(member.get(), stat, fd, shownName);
    }

    // Nothing, with nothing written, when the member cannot be read raw or is
    // not what its entry declares: the chunked inflate then reads it,
    // checking it against its entry and the cap as it goes, and tells what
    // is wrong.
    std::optional<bool> writeWhole(zip_uint64_t index, const zip_stat_t& stat, int fd,
                                   const std::string& shownName)
    {
        const ZipMember raw(zip_fopen_index(m_archive, index, ZIP_FL_COMPRESSED));
        if (!raw) {
            return std::nullopt;
        }
        m_deflated.resize(stat.comp_size);
        const zip_int64_t read = zip_fread(raw.get(), m_deflated.data(), m_deflated.size());
        if (read < 0 || static_cast<zip_uint64_t>(read) != stat.comp_size) {
            return std::nullopt;
        }
        const std::optional<std::span<const char>> inflated =
            m_inflater.inflate(m_deflated, stat.size, stat.crc);
        if (!inflated) {
            return std::nullopt;
        }
        return writeInflated(fd, *inflated, shownName);
    }

    static PartialFile createPartial(int folder)
    {
        PartialFile partial;
        for (int attempt = 0; attempt < kPartialNameAttempts; ++attempt) {
            partial.name = std::string(kPartialPrefix) + std::to_string(attempt);
            const int fd = ::openat(folder, partial.name.c_str(), kNewFileFlags, 0666);
            partial.error = fd < 0 ? errno : 0;
            partial.fd = FileDescriptor(fd);
            if (partial.error != EEXIST) {
                break;
            }
        }
        return partial;
    }

    // In chunks, through a buffer kept for the next member. The member must
    // come out exactly as its entry declares, whatever libzip checks: 1.7.3
    // reads a member with no data as empty without a word, and lets a
    // deflated member end short of its declared size. Reading stops one byte
    // past the declared size, so a member that understates it is never
    // inflated whole.
    bool inflate(zip_file_t* member, const zip_stat_t& stat, int fd, const std::string& shownName)
    {
        m_buffer.resize(kChunkBytes);
        const std::uint64_t declared = declaredSize(stat);
        std::uint64_t inflated = 0;
        std::uint32_t crc = 0;
        for (;;) {
            const std::uint64_t left = declared - inflated;
            const std::uint64_t wanted = left < m_buffer.size() ? left + 1 : m_buffer.size();
            const zip_int64_t read = zip_fread(member, m_buffer.data(), wanted);
            if (read < 0) {
                fail(ExtractStatus::ReadFailed, shownName + ": " + zip_file_strerror(member));
                return false;
            }
            if (read == 0) {
                return matchesEntry(stat, inflated, crc, shownName);
            }
            inflated += static_cast<std::uint64_t>(read);
            if (inflated > declared) {
                fail(ExtractStatus::ReadFailed,
                     shownName + ": " + sizeMismatchText(stat.size, inflated, true));
                return false;
            }
            const std::span<const char> bytes(m_buffer.data(), static_cast<std::size_t>(read));
            crc = static_cast<std::uint32_t>(libdeflate_crc32(crc, bytes.data(), bytes.size()));
            if (!writeInflated(fd, bytes, shownName)) {
                return false;
            }
        }
    }

    // Without a declared size, nothing is known to be too much: the cap
    // alone bounds the member.
    static std::uint64_t declaredSize(const zip_stat_t& stat)
    {
        return (stat.valid & ZIP_STAT_SIZE) != 0 ? stat.size : std::numeric_limits<std::uint64_t>::max();
    }

    bool matchesEntry(const zip_stat_t& stat, std::uint64_t inflated, std::uint32_t crc,
                      const std::string& shownName)
    {
        if ((stat.valid & ZIP_STAT_SIZE) != 0 && inflated != stat.size) {
            fail(ExtractStatus::ReadFailed, shownName + ": " + sizeMismatchText(stat.size, inflated, false));
            return false;
        }
        if ((stat.valid & ZIP_STAT_CRC) != 0 && crc != stat.crc) {
            fail(ExtractStatus::ReadFailed, shownName + ": the data does not match the CRC of its entry");
            return false;
        }
        return true;
    }

    // Counts what is actually inflated against the cap: the sizes an
    // archive declares can lie.
    bool writeInflated(int fd, std::span<const char> bytes, const std::string& shownName)
    {
        if (bytes.size() > m_limits.maxTotalBytes - m_inflated) {
            fail(ExtractStatus::TooLarge, tooLargeText(m_limits.maxTotalBytes));
            return false;
        }
        if (!writeAll(fd, bytes.data(), bytes.size())) {
            fail(ExtractStatus::WriteFailed, shownName + ": " + systemText(errno));
            return false;
        }
        m_inflated += bytes.size();
        return true;
    }

    void fail(ExtractStatus status, std::string error)
    {
        m_result.status = status;
        m_result.error = std::move(error);
    }

    zip_t* m_archive;
    std::vector<zip_stat_t> m_stats;
    int m_target;
    TargetFolder m_targetState;
    ExtractLimits m_limits;
    ExtractResult m_result;
    WholeInflater& m_inflater;
    std::vector<char>& m_deflated;
    std::vector<char>& m_buffer;
    std::uint64_t m_inflated = 0;
};

ExtractResult failure(ExtractStatus status, std::string error)
{
    ExtractResult result;
    result.status = status;
    result.error = std::move(error);
    return result;
}

// The target folder, opened; created first with its parents when missing.
FileDescriptor openTarget(const std::filesystem::path& targetFolder, std::string& error)
{
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    FileDescriptor target(::open(targetFolder.c_str(), kFlags));
    if (target.valid() || errno != ENOENT) {
        error = target.valid() ? std::string() : systemText(errno);
        return target;
    }
    std::error_code created;
    std::filesystem::create_directories(targetFolder, created);
    target = FileDescriptor(::open(targetFolder.c_str(), kFlags));
    error = target.valid() ? std::string() : created ? created.message() : systemText(errno);
    return target;
}

// The archive checked as a whole before anything is written: the number of
// its members and the sizes they declare. Nothing when it passes.
std::optional<ExtractResult> refusedWhole(zip_t* archive, const ExtractLimits& limits,
                                          std::vector<zip_stat_t>& stats)
{
    const auto count = static_cast<zip_uint64_t>(std::max<zip_int64_t>(zip_get_num_entries(archive, 0), 0));
    if (count > limits.maxMembers) {
        return failure(ExtractStatus::TooManyMembers,
                       std::to_string(count) + " members, more than " + std::to_string(limits.maxMembers));
    }
    stats = memberStats(archive, count);
    if (declaredTotal(stats) > limits.maxTotalBytes) {
        return failure(ExtractStatus::TooLarge, tooLargeText(limits.maxTotalBytes));
    }
    return std::nullopt;
}

std::string zipErrorText(zip_error_t& error)
{
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// The archive in memory opened, or why it is none.
ZipArchive openInMemory(std::span<const char> archive, std::string& error)
{
    // libzip takes no bytes at all for an archive with no members; a file
    // with no bytes is no archive, and neither are they.
    if (archive.empty()) {
        error = zipErrorText(ZIP_ER_NOZIP);
        return {};
    }
    zip_error_t zipError;
    zip_error_init(&zipError);
    zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &zipError);
    if (source == nullptr) {
        error = zipErrorText(zipError);
        return {};
    }
    ZipArchive zip(zip_open_from_source(source, ZIP_RDONLY, &zipError));
    if (!zip) {
        // The source stays ours until an archive takes it over.
        zip_source_free(source);
        error = zipErrorText(zipError);
        return {};
    }
    zip_error_fini(&zipError);
    return zip;
}

} // namespace

ZipExtractor::ZipExtractor(const ExtractLimits& limits)
    : m_limits(limits)
    , m_buffers(std::make_unique<ExtractBuffers>())
{
}

ZipExtractor::~ZipExtractor() = default;

ExtractResult ZipExtractor::extract(const std::filesystem::path& archive,
                                    const std::filesystem::path& targetFolder)
{
    int code = ZIP_ER_OK;
    const ZipArchive zip(zip_open(archive.c_str(), ZIP_RDONLY, &code));
    if (!zip) {
        return failure(ExtractStatus::NotAnArchive, zipErrorText(code));
    }
    return extractOpened(zip.get(), targetFolder, TargetFolder::MayHoldFiles);
}

ExtractResult ZipExtractor::extractInMemory(std::span<const char> archive,
                                            const std::filesystem::path& targetFolder,
                                            TargetFolder targetState)
{
    std::string error;
    const ZipArchive zip = openInMemory(archive, error);
    if (!zip) {
        return failure(ExtractStatus::NotAnArchive, error);
    }
    return extractOpened(zip.get(), targetFolder, targetState);
}

ExtractResult ZipExtractor::extractInMemory(std::span<const char> archive, int targetFolder,
                                            TargetFolder targetState)
{
    std::string error;
    const ZipArchive zip = openInMemory(archive, error);
    if (!zip) {
        return failure(ExtractStatus::NotAnArchive, error);
    }
    std::vector<zip_stat_t> stats;
    if (std::optional<ExtractResult> refused = refusedWhole(zip.get(), m_limits, stats)) {
        return std::move(*refused);
    }
    return Extraction(zip.get(), std::move(stats), targetFolder, targetState, m_limits, *m_buffers).run();
}

// The target folder is opened, or created, only for an archive that passes
// as a whole.
ExtractResult ZipExtractor::extractOpened(zip_t* archive, const std::filesystem::path& targetFolder,
                                          TargetFolder targetState)
{
    std::vector<zip_stat_t> stats;
    if (std::optional<ExtractResult> refused = refusedWhole(archive, m_limits, stats)) {
        return std::move(*refused);
    }
    std::string error;
    const FileDescriptor target = openTarget(targetFolder, error);
    if (!target.valid()) {
        return failure(ExtractStatus::WriteFailed, targetFolder.string() + ": " + error);
    }
    return Extraction(archive, std::move(stats), target.get(), targetState, m_limits, *m_buffers).run();
}

ExtractResult extractZip(const std::filesystem::path& archive, const std::filesystem::path& targetFolder,
                         const ExtractLimits& limits)
{
    return ZipExtractor(limits).extract(archive, targetFolder);
}

ExtractResult extractZipInMemory(std::span<const char> archive, const std::filesystem::path& targetFolder,
                                 TargetFolder targetState, const ExtractLimits& limits)
{
    return ZipExtractor(limits).extractInMemory(archive, targetFolder, targetState);
}

} // namespace yomikura
