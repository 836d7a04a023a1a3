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

// Every temporary file of a whole-file copy is named thus, so what a killed
// run left can be told from a reader's files.
inline constexpr std::string_view kPartialPrefix = ".yomikura-";
inline constexpr std::string_view kPartialSuffix = ".part";

bool isPartialName(std::string_view name) noexcept;

// A temporary name not likely to be in use: random, of the form above.
std::string freshPartialName();

// Moves fromDir/fromName to toDir/toName, a name that must not exist yet.
// An existing entry of that name is never replaced, not even one that
// appears between a look and the move: the system refuses the move itself.
// Within one file system this is a single rename. Across file systems the
// file is copied into a new file of a temporary name in the destination
// folder, which only a rename that refuses to replace gives its final name
// once the copy is whole, so no reader ever sees half a text under that
// name; the temporary is deleted when anything fails, the original once the
// text is in place. The source is never opened through a link.
MoveResult moveWithoutReplacing(int fromDir, const std::string& fromName, int toDir,
                                const std::string& toName);

// The same for paths: the two folders are opened as they are named.
MoveResult moveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// A whole copy of fromDir/fromName in toDir under a temporary name, which
// error is empty on success.
struct PartialCopy
{
    std::string name;
    int error = 0;
};
PartialCopy copyToPartial(int fromDir, const std::string& fromName, int toDir);

// Gives the temporary file its final name, never replacing: Moved,
// TargetExists or Failed. The temporary is gone afterwards in every case.
MoveResult placeWithoutReplacing(int dir, const std::string& partialName, const std::string& toName);

} // namespace yomikura
