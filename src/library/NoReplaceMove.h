#pragma once

#include <filesystem>
#include <string>

namespace yomikura {

enum class MoveStatus
{
    Moved,
    TargetExists, // something of the new name is there; it was left alone
    Failed,       // any other reason; the file stays where it was
};

struct MoveResult
{
    MoveStatus status = MoveStatus::Failed;
    std::string error; // the system's text when not Moved
};

// Moves a file to a name that must not exist yet. An existing entry of that
// name is never replaced, not even one that appears between a look and the
// move: the system refuses the move itself. Within one file system this is a
// single rename; across file systems, or where renaming cannot refuse to
// replace, the file is copied into a newly and exclusively created file,
// which is deleted again if the copy fails, and then the original is deleted.
MoveResult moveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace yomikura
