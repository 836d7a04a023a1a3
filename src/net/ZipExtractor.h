#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct zip;

namespace yomikura {

// Limits of one extraction, far above any real archive of the library: a
// work archive holds a text and a few pictures, the catalogue archive one
// CSV file of about 25 MB.
struct ExtractLimits
{
    static constexpr std::uint64_t kDefaultMaxTotalBytes = 256ULL * 1024 * 1024;
    static constexpr std::uint64_t kDefaultMaxMembers = 1000;

    std::uint64_t maxTotalBytes = kDefaultMaxTotalBytes; // inflated bytes of all members together
    std::uint64_t maxMembers = kDefaultMaxMembers;
};

enum class ExtractStatus
{
    Ok,             // every member written, except those refused for their path
    NotAnArchive,   // the central directory could not be read (not a ZIP, damaged)
    TooManyMembers, // over maxMembers: nothing written
    TooLarge,       // over maxTotalBytes: members beyond the cap not written;
                    // nothing at all when the declared sizes already say so
    ReadFailed,     // a member could not be inflated (damaged data), or its
                    // bytes differ from the size or CRC its entry declares
    WriteFailed,    // a member's file or folder could not be created or written
};

// A member that was not written because of its path.
struct RefusedMember
{
    std::string name;   // as stored, made valid UTF-8 for showing
    std::string reason; // why, in a few words
};

struct ExtractResult
{
    ExtractStatus status = ExtractStatus::NotAnArchive;
    std::string error;                        // libzip's or the system's text when not Ok
    std::vector<std::filesystem::path> files; // files written, relative to the target folder
    bool madeFolders = false;                 // a member asked for a folder below the target
    std::vector<RefusedMember> refused;

    bool ok() const noexcept { return status == ExtractStatus::Ok; }
};

// Extracts every member of a ZIP archive into targetFolder under its stored
// relative path, creating folders and overwriting files. A member that is
// absolute, has a drive letter, or whose ".." or backslashes lead outside
// the target folder is refused, not written; the others still are. Names
// that are not UTF-8 (old archives use Shift_JIS) are converted, so every
// written file has a valid UTF-8 name.
//
// Besides:
// - targetFolder is created with its parents when missing;
// - a member with an empty name, a name that ends in "." or ".." without
//   naming a folder, or that the archive marks as a symbolic link is
//   refused too: no link is ever created from an archive;
// - links already in the target folder are never followed: a member whose
//   folder is a link is refused, and a link in a member's place is replaced
//   by the file, leaving what it pointed to untouched;
// - a member is damaged unless it inflates to exactly the size and CRC its
//   entry in the central directory declares, whichever way it is inflated;
//   one that understates its size is read one byte past it, never whole;
// - each file is inflated in chunks under a passing name in its folder and
//   renamed into place when complete, so a damaged member leaves the file it
//   would replace as it was;
// - the first read or write failure, or the cap, ends the extraction: files
//   written before it stay, the failing member is removed.
ExtractResult extractZip(const std::filesystem::path& archive, const std::filesystem::path& targetFolder,
                         const ExtractLimits& limits = {});

// What the target folder holds before an extraction.
enum class TargetFolder
{
    MayHoldFiles, // a file is replaced only by a complete member, as above
    Emptied,      // nothing: each file is written under its own name at once
};

// The same, for an archive held in memory. A member that fails in an emptied
// target leaves nothing behind either.
ExtractResult extractZipInMemory(std::span<const char> archive, const std::filesystem::path& targetFolder,
                                 TargetFolder targetState = TargetFolder::MayHoldFiles,
                                 const ExtractLimits& limits = {});

struct ExtractBuffers;

// The extractions above, one after another, with the same limits and one
// inflater and its buffers for them all: a store run unpacks hundreds of
// small archives.
class ZipExtractor
{
public:
    explicit ZipExtractor(const ExtractLimits& limits = {});
    ~ZipExtractor();
    ZipExtractor(const ZipExtractor&) = delete;
    ZipExtractor& operator=(const ZipExtractor&) = delete;

    ExtractResult extract(const std::filesystem::path& archive, const std::filesystem::path& targetFolder);
    ExtractResult extractInMemory(std::span<const char> archive, const std::filesystem::path& targetFolder,
                                  TargetFolder targetState = TargetFolder::MayHoldFiles);
    // Into a folder the caller holds open: the descriptor stays the caller's.
    ExtractResult extractInMemory(std::span<const char> archive, int targetFolder, TargetFolder targetState);

private:
    ExtractResult extractOpened(struct zip* archive, const std::filesystem::path& targetFolder,
                                TargetFolder targetState);

    ExtractLimits m_limits;
    std::unique_ptr<ExtractBuffers> m_buffers;
};

} // namespace yomikura
