#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace yomikura {

// What tells a stored text from an altered one. Size and modification time
// come from one stat and are compared first; only a text whose size or time
// moved is read again for its SHA-256.
struct FileStamp
{
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0; // since the epoch

    bool operator==(const FileStamp&) const = default;
};

// The stamp of a regular file; nothing for anything else (missing, a
// folder, a link: a link is never taken for a stored text).
std::optional<FileStamp> fileStamp(const std::filesystem::path& file);

// The SHA-256 of a regular file's bytes, in 64 lower-case hex digits; empty
// when it cannot be read. A link is not followed.
std::string sha256Hex(const std::filesystem::path& file);

} // namespace yomikura
