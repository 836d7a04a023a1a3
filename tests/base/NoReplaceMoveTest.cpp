/*
 * Tests moveWithoutReplacing, which moves a file to a new name and returns a MoveResult with a
 * status of Moved, TargetExists or Failed plus an error text. Each test builds its files in a
 * TempFolder, calls the move and checks both the status and where the bytes ended up. A move that
 * succeeds leaves nothing at the source and the exact bytes at the target. Every other outcome
 * leaves the source file as it was. The last test needs a second file system, found by comparing
 * device numbers with /dev/shm, and a ForeignFolder there that is removed when the test ends.
 */
#include "base/NoReplaceMove.h"

#include "../catalogue/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace yomikura;

namespace {

namespace fs = std::filesystem;

// Reads in binary mode so CR LF pairs and high bytes are compared exactly as written.
std::string contents(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A folder on another file system than the temporary folder, when the
// machine has one (a tmpfs at /dev/shm), so the copying path is taken.
std::optional<fs::path> otherFileSystem(const fs::path& here)
{
    const fs::path shm = "/dev/shm";
    struct stat a
    {
    };
    struct stat b
    {
    };
    // An equal st_dev means both folders share one file system, so the copying path would never
    // run; a failed stat on either path also gives no folder.
    if (::stat(here.c_str(), &a) != 0 || ::stat(shm.c_str(), &b) != 0 || a.st_dev == b.st_dev)
        return std::nullopt;
    return shm;
}

// A folder of its own on the other file system, removed afterwards.
class ForeignFolder
{
public:
    // The process id in the name keeps test processes that run at the same time from sharing one
    // folder.
    explicit ForeignFolder(const fs::path& base)
        : m_path(base / ("yomikura-move-" + std::to_string(::getpid())))
    {
        fs::create_directories(m_path);
    }
    ~ForeignFolder()
    {
        // The error_code overload keeps the destructor from throwing, even if the folder is
        // already gone.
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    ForeignFolder(const ForeignFolder&) = delete;
    ForeignFolder& operator=(const ForeignFolder&) = delete;
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

TEST(MoveWithoutReplacing, MovesTheFileWhole)
{
    TempFolder folder;
    // Four high and line-end bytes followed by 200000 more check that the file arrives byte for
    // byte, with nothing translated or cut short.
    const std::string bytes = std::string("\x82\xa0\r\n", 4) + std::string(200000, 'x');
    const fs::path from = folder.write("from.txt", bytes);

    const MoveResult result = moveWithoutReplacing(from, folder.path() / "to.txt");

    EXPECT_EQ(result.status, MoveStatus::Moved) << result.error;
    EXPECT_FALSE(fs::exists(from));
    EXPECT_EQ(contents(folder.path() / "to.txt"), bytes);
}

TEST(MoveWithoutReplacing, AnExistingFileIsLeftAlone)
{
    TempFolder folder;
    const fs::path from = folder.write("from.txt", "new");
    const fs::path to = folder.write("to.txt", "old");

    EXPECT_EQ(moveWithoutReplacing(from, to).status, MoveStatus::TargetExists);
    EXPECT_EQ(contents(to), "old");
    EXPECT_EQ(contents(from), "new");
}

TEST(MoveWithoutReplacing, AFolderOfTheNameIsLeftAlone)
{
    TempFolder folder;
    const fs::path from = folder.write("from.txt", "new");
    // A directory, not a file, holds the target name, and it counts as taken just the same.
    fs::create_directory(folder.path() / "to.txt");

    EXPECT_EQ(moveWithoutReplacing(from, folder.path() / "to.txt").status, MoveStatus::TargetExists);
    EXPECT_TRUE(fs::is_directory(folder.path() / "to.txt"));
    EXPECT_EQ(contents(from), "new");
}

TEST(MoveWithoutReplacing, OtherFailuresKeepTheFileWhereItWas)
{
    TempFolder folder;
    const fs::path from = folder.write("from.txt", "new");
    folder.write("plain", "a file, not a folder");

    // The three targets fail for different reasons: a parent folder that does not exist, a parent
    // that is a plain file, and a name of 304 characters, longer than the usual 255-byte name
    // limit.
    for (const fs::path& to : {folder.path() / "missing" / "to.txt", folder.path() / "plain" / "to.txt",
                               folder.path() / (std::string(300, 'n') + ".txt")}) {
        const MoveResult result = moveWithoutReplacing(from, to);
        EXPECT_EQ(result.status, MoveStatus::Failed) << to;
        EXPECT_FALSE(result.error.empty()) << to;
        EXPECT_EQ(contents(from), "new") << to;
    }
}

TEST(MoveWithoutReplacing, AcrossFileSystemsCopiesAndNeverReplaces)
{
    TempFolder folder;
    const std::optional<fs::path> base = otherFileSystem(folder.path());
    if (!base)
        GTEST_SKIP() << "no second file system at /dev/shm";
    const ForeignFolder foreign(*base);
    const std::string bytes(300000, 'k');
    const fs::path from = folder.write("from.txt", bytes);
    const fs::path taken = foreign.path() / "taken.txt";
    // Takes the target name on the other file system before the first move, so the copying path
    // meets an existing file.
    std::ofstream(taken) << "old";

    // The clash must be reported before anything is copied over: the old target and the source
    // both keep their bytes.
    EXPECT_EQ(moveWithoutReplacing(from, taken).status, MoveStatus::TargetExists);
    EXPECT_EQ(contents(taken), "old");
    EXPECT_EQ(contents(from), bytes);

    const MoveResult result = moveWithoutReplacing(from, foreign.path() / "to.txt");
    EXPECT_EQ(result.status, MoveStatus::Moved) << result.error;
    EXPECT_FALSE(fs::exists(from));
    EXPECT_EQ(contents(foreign.path() / "to.txt"), bytes);

    // A source that does not exist must fail without creating the target, so a copy that never
    // started leaves no empty file behind.
    EXPECT_EQ(moveWithoutReplacing(folder.path() / "gone.txt", foreign.path() / "x.txt").status,
              MoveStatus::Failed);
    EXPECT_FALSE(fs::exists(foreign.path() / "x.txt"));
}

} // namespace
