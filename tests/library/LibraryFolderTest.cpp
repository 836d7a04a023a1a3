/*
 * Tests LibraryFolder and WorkFolder on real folders made in a temporary root. They check that
 * clearing, removing and creating the work folder replace or remove symbolic links rather than
 * follow them. Link paths are followed only where a path leads through an author's folder link
 * when filing. Filing must land a text only at its path below the library, never replace one, and
 * across file systems leave no temporary behind. A revised text may replace the old one only when
 * the old can be kept, and leftovers are cleared only when the library's lock can be taken. A
 * folder beside the program, "elsewhere", holds fixed files checked after the tests to prove
 * nothing outside was touched.
 */
#include "library/LibraryFolder.h"

#include "../catalogue/TempFolder.h"
#include "base/FileLock.h"
#include "library/WorkFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace yomikura;

namespace {

namespace fs = std::filesystem;

// Reads the whole file. A missing file gives an empty string.
std::string contents(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates or truncates the file. Its parent folder must already exist.
void write(const fs::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
}

// Relative names of every file and folder below. A directory link is listed as one entry and not
// descended into, since the iterator does not follow links by default.
std::set<std::string> namesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.insert(fs::relative(entry.path(), folder).string());
    return names;
}

// A folder on another file system than the temporary folder (a tmpfs at
// /dev/shm), when the machine has one; removed afterwards.
class ForeignFolder
{
public:
    // A folder is made only when stat succeeds on both paths and their device numbers differ. The
    // name carries the process id, so parallel test runs use separate folders. Otherwise m_path
    // stays empty and exists() is false.
    ForeignFolder()
    {
        struct stat here
        {
        };
        struct stat shm
        {
        };
        if (::stat(fs::temp_directory_path().c_str(), &here) == 0 && ::stat("/dev/shm", &shm) == 0 &&
            here.st_dev != shm.st_dev) {
            m_path = fs::path("/dev/shm") / ("yomikura-library-" + std::to_string(::getpid()));
            fs::create_directories(m_path);
        }
    }
    // The error_code overload keeps the destructor from throwing.
    ~ForeignFolder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            fs::remove_all(m_path, ignored);
    }
    // Copying is deleted, so only one object removes the folder.
    ForeignFolder(const ForeignFolder&) = delete;
    ForeignFolder& operator=(const ForeignFolder&) = delete;

    bool exists() const { return !m_path.empty(); }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

class LibraryFolderTest : public ::testing::Test
{
protected:
    // Fills "elsewhere" with exactly the entries outsideIsUntouched later expects.
    LibraryFolderTest()
    {
        fs::create_directories(outside());
        write(outside() / "keep.txt", "a reader's file");
        fs::create_directories(outside() / "sub");
        write(outside() / "sub" / "deep.txt", "deeper");
    }

    fs::path program() const { return m_root.path() / "program"; }
    // The library path comes from LibraryFolder itself. The work folder is its "temp" child,
    // matching the "temp\n" later found in .hidden.
    fs::path library() const { return LibraryFolder::libraryFolderOf(program()); }
    fs::path workFolder() const { return library() / "temp"; }
    // A folder outside the library that must come through untouched.
    fs::path outside() const { return m_root.path() / "elsewhere"; }

    void outsideIsUntouched() const
    {
        // The set must match exactly, so any entry added or removed outside fails the test.
        EXPECT_EQ(namesIn(outside()), (std::set<std::string>{"keep.txt", "sub", "sub/deep.txt"}));
        EXPECT_EQ(contents(outside() / "keep.txt"), "a reader's file");
    }

    // A file in the work folder, as an unpacking leaves it.
    FileDescriptor unpacked(const LibraryFolder& folder, const std::string& name,
                            const std::string& text) const
    {
        std::string error;
        // Opening the work folder first makes it exist before the file is written into it. The
        // returned descriptor is the source folder passed to fileText and replaceText, and the
        // error text is ignored.
        FileDescriptor work = folder.openWorkFolder(error);
        write(workFolder() / name, text);
        return work;
    }

    // Holds "program" and "elsewhere" side by side.
    TempFolder m_root;
};

TEST_F(LibraryFolderTest, AWorkFolderThatLinksElsewhereIsReplacedAndWhatItPointsToKept)
{
    fs::create_directories(library());
    // The work folder itself is a link to "elsewhere".
    fs::create_directory_symlink(outside(), workFolder());
    const LibraryFolder folder(program());

    EXPECT_TRUE(folder.clearWorkFolder());

    outsideIsUntouched();
    // symlink_status looks at the path itself, so this checks that a real folder has replaced the
    // link.
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(workFolder())));
    EXPECT_TRUE(fs::is_empty(workFolder()));
}

TEST_F(LibraryFolderTest, LinksInsideTheWorkFolderGoAsLinks)
{
    const LibraryFolder folder(program());
    std::string error;
    ASSERT_TRUE(folder.openWorkFolder(error).valid()) << error;
    fs::create_directories(workFolder() / "a" / "b");
    // A directory link and a file link inside the work folder must be removed as links, without
    // clearing what they point to.
    fs::create_directory_symlink(outside(), workFolder() / "a" / "b" / "linked");
    fs::create_symlink(outside() / "keep.txt", workFolder() / "file-link");
    write(workFolder() / "a" / "partial.txt", "half");

    EXPECT_TRUE(folder.clearWorkFolder());

    outsideIsUntouched();
    EXPECT_TRUE(fs::is_empty(workFolder()));
}

TEST_F(LibraryFolderTest, RemovingTheWorkFolderRemovesALinkNotItsTarget)
{
    fs::create_directories(library());
    fs::create_directory_symlink(outside(), workFolder());

    // remove deletes the link at the work folder's path and not the files it points to.
    WorkFolder(program()).remove();

    outsideIsUntouched();
    EXPECT_FALSE(fs::exists(fs::symlink_status(workFolder())));
}

TEST_F(LibraryFolderTest, CreatingTheWorkFolderReplacesALinkAndNeverWritesThroughIt)
{
    fs::create_directories(library());
    fs::create_directory_symlink(outside(), workFolder());

    WorkFolder(program()).createHidden();

    outsideIsUntouched();
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(workFolder())));
    // createHidden also writes the work folder's name into the library's .hidden file.
    EXPECT_EQ(contents(library() / ".hidden"), "temp\n");
}

TEST_F(LibraryFolderTest, AnAuthorFolderLinkedElsewhereIsWrittenThrough)
{
    fs::create_directories(library());
    fs::create_directory_symlink(outside(), library() / "作者");
    const LibraryFolder folder(program());
    const FileDescriptor work = unpacked(folder, "w.txt", "text");

    // Unlike the work folder, an author folder that is a link is followed, so the text lands in
    // "elsewhere" and the link stays.
    const MoveResult moved = folder.fileText(work.get(), "w.txt", fs::path("作者") / "作品.txt");

    EXPECT_EQ(moved.status, MoveStatus::Moved) << moved.error;
    EXPECT_EQ(contents(outside() / "作品.txt"), "text");
    EXPECT_TRUE(fs::is_symlink(library() / "作者"));
}

TEST_F(LibraryFolderTest, EnsuringFoldersMakesWhatIsMissingAndLooksThroughFolderLinks)
{
    struct Case
    {
        const char* what;
        fs::path relative;
        // Whether ensureFolders should succeed and leave a directory at the path.
        bool stands;
    };
    const std::vector<Case> cases = {
        {"standing already", "作者", true},
        {"missing", "新作者", true},
        {"missing below one that stands", fs::path("作者") / "題", true},
        {"a link to a folder elsewhere", "リンク", true},
        {"a file in the way", "ファイル", false},
        {"a link to nothing", "宙", false},
        {"a path that climbs out to a folder", fs::path("..") / ".." / "elsewhere" / "sub", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The library is rebuilt for each case, so folders one case makes cannot help the next.
        fs::remove_all(library());
        fs::create_directories(library() / "作者");
        write(library() / "ファイル", "a file");
        fs::create_directory_symlink(outside() / "sub", library() / "リンク");
        // A link to a path that does not exist.
        fs::create_symlink(m_root.path() / "nowhere", library() / "宙");
        const LibraryFolder folder(program());

        std::string error;
        EXPECT_EQ(folder.ensureFolders(c.relative, error), c.stands) << error;

        if (c.stands) {
            EXPECT_TRUE(fs::is_directory(library() / c.relative));
        }
        // The error text is empty exactly when the call succeeds.
        EXPECT_EQ(error.empty(), c.stands) << error;
        EXPECT_TRUE(fs::is_symlink(library() / "リンク"));
        EXPECT_TRUE(fs::is_symlink(library() / "宙"));
        EXPECT_EQ(contents(library() / "ファイル"), "a file");
        outsideIsUntouched();
    }
}

// Filing where the folders stand, where they are missing, and where the way
// is blocked: the text lands only where the path says, whole, and a text
// already there is never replaced.
TEST_F(LibraryFolderTest, FilingMakesMissingFoldersAndNeverReplacesOrLeavesTheLibrary)
{
    struct Case
    {
        const char* what;
        fs::path relative;
        MoveStatus status;
        // Empty when the text must stay where it was, in the work folder.
        std::optional<fs::path> landsAt; // below the library
    };
    const std::vector<Case> cases = {
        {"the author's folder stands", fs::path("作者") / "作品.txt", MoveStatus::Moved,
         fs::path("作者") / "作品.txt"},
        {"no folder yet", fs::path("新作者") / "作品.txt", MoveStatus::Moved,
         fs::path("新作者") / "作品.txt"},
        {"the title's folder missing below the author's", fs::path("作者") / "題" / "副題.txt",
         MoveStatus::Moved, fs::path("作者") / "題" / "副題.txt"},
        {"the name taken", fs::path("作者") / "既存.txt", MoveStatus::TargetExists, std::nullopt},
        {"a file where the author's folder would be", fs::path("ファイル") / "作品.txt", MoveStatus::Failed,
         std::nullopt},
        {"a path that climbs out", fs::path("..") / ".." / "elsewhere" / "作品.txt", MoveStatus::Failed,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(library());
        fs::create_directories(library() / "作者");
        write(library() / "作者" / "既存.txt", "stored before");
        write(library() / "ファイル", "a file");
        const LibraryFolder folder(program());
        const FileDescriptor work = unpacked(folder, "w.txt", "the new text");

        // fileText(source folder, name in it, path relative to the library).
        const MoveResult moved = folder.fileText(work.get(), "w.txt", c.relative);

        EXPECT_EQ(moved.status, c.status) << moved.error;
        // On success the text has moved out of the work folder. Otherwise it stays there whole, so
        // a later attempt still has it.
        if (c.landsAt) {
            EXPECT_EQ(contents(library() / *c.landsAt), "the new text");
            EXPECT_FALSE(fs::exists(workFolder() / "w.txt"));
        } else {
            EXPECT_EQ(contents(workFolder() / "w.txt"), "the new text");
        }
        // The taken name's earlier text survives the TargetExists case.
        EXPECT_EQ(contents(library() / "作者" / "既存.txt"), "stored before");
        EXPECT_EQ(contents(library() / "ファイル"), "a file");
        outsideIsUntouched();
    }
}

TEST_F(LibraryFolderTest, AcrossFileSystemsTheTextAppearsWholeAndNoTemporaryStays)
{
    const ForeignFolder foreign;
    // Without a second file system the filing would be a plain move, so the test has nothing to
    // show.
    if (!foreign.exists())
        GTEST_SKIP() << "no second file system at /dev/shm";
    fs::create_directories(library());
    // The author folder lives on the other file system, so filing into it must copy rather than
    // rename.
    fs::create_directory_symlink(foreign.path(), library() / "作者");
    const LibraryFolder folder(program());
    const std::string text(500000, 'k');
    const FileDescriptor work = unpacked(folder, "w.txt", text);
    write(foreign.path() / "既存.txt", "old");

    // The taken name is refused across file systems too, and the file under that name keeps "old".
    EXPECT_EQ(folder.fileText(work.get(), "w.txt", fs::path("作者") / "既存.txt").status,
              MoveStatus::TargetExists);
    EXPECT_EQ(folder.fileText(work.get(), "w.txt", fs::path("作者") / "作品.txt").status, MoveStatus::Moved);

    EXPECT_EQ(contents(foreign.path() / "作品.txt"), text);
    EXPECT_EQ(contents(foreign.path() / "既存.txt"), "old");
    // Exactly the two texts: no temporary copy is left beside them.
    EXPECT_EQ(namesIn(foreign.path()), (std::set<std::string>{"作品.txt", "既存.txt"}));
    EXPECT_FALSE(fs::exists(workFolder() / "w.txt"));
}

TEST_F(LibraryFolderTest, ARevisedTextTakesTheOldOnesPlaceAndTheOldIsKept)
{
    const LibraryFolder folder(program());
    fs::create_directories(library() / "作者");
    write(library() / "作者" / "作品.txt", "first revision");
    const FileDescriptor work = unpacked(folder, "w.txt", "second revision");
    // Where the old text goes, relative to the library. Its folders do not exist yet.
    const fs::path kept = fs::path(".旧版") / "20260101-000000" / "作者" / "作品.txt";

    // replaceText(source folder, name in it, target, where to keep the old text).
    const MoveResult moved = folder.replaceText(work.get(), "w.txt", fs::path("作者") / "作品.txt", kept);

    EXPECT_EQ(moved.status, MoveStatus::Moved) << moved.error;
    EXPECT_EQ(contents(library() / "作者" / "作品.txt"), "second revision");
    EXPECT_EQ(contents(library() / kept), "first revision");
    // No temporary or second copy is left beside the new text.
    EXPECT_EQ(namesIn(library() / "作者"), std::set<std::string>{"作品.txt"});
}

TEST_F(LibraryFolderTest, WhenTheOldTextCannotBeKeptItStaysInPlace)
{
    const LibraryFolder folder(program());
    fs::create_directories(library() / "作者");
    write(library() / "作者" / "作品.txt", "first revision");
    // A file named like the keep folder blocks keeping the old text.
    write(library() / ".旧版", "a file where the kept folder goes");
    const FileDescriptor work = unpacked(folder, "w.txt", "second revision");

    const MoveResult moved = folder.replaceText(work.get(), "w.txt", fs::path("作者") / "作品.txt",
                                                fs::path(".旧版") / "x" / "作者" / "作品.txt");

    // Because the old text cannot be kept, the replace fails and the old text is left in place.
    EXPECT_EQ(moved.status, MoveStatus::Failed);
    EXPECT_EQ(contents(library() / "作者" / "作品.txt"), "first revision");
    EXPECT_EQ(namesIn(library() / "作者"), std::set<std::string>{"作品.txt"});
}

TEST_F(LibraryFolderTest, LeftoversOfAKilledRunAreClearedWithoutFollowingLinks)
{
    const LibraryFolder folder(program());
    std::string error;
    ASSERT_TRUE(folder.openWorkFolder(error).valid());
    write(workFolder() / "half.txt", "half a text");
    fs::create_directories(library() / "作者");
    // A .part file in an author's folder is cleared, while the finished text beside it stays.
    write(library() / "作者" / ".yomikura-0123456789abcdef.part", "half a copy");
    write(library() / "作者" / "作品.txt", "a whole text");
    // The same kind of file reached through a linked author folder is not the library's, and the
    // test expects it to stay.
    fs::create_directory_symlink(outside(), library() / "別の作者");
    write(outside() / ".yomikura-fedcba9876543210.part", "not the library's to clear");
    // A run that was killed never released its lock.
    write(library() / ".lock", "held\n");

    EXPECT_TRUE(folder.clearLeftovers());

    EXPECT_TRUE(fs::is_empty(workFolder()));
    EXPECT_EQ(namesIn(library() / "作者"), std::set<std::string>{"作品.txt"});
    EXPECT_TRUE(fs::exists(outside() / ".yomikura-fedcba9876543210.part"));
}

TEST_F(LibraryFolderTest, LeftoversAreLeftAloneWhileAnotherCopyHoldsTheLibrary)
{
    const LibraryFolder folder(program());
    std::string error;
    ASSERT_TRUE(folder.openWorkFolder(error).valid());
    write(workFolder() / "being-unpacked.txt", "another copy's work");
    // The returned FileLock holds the library for as long as held lives, standing in for another
    // running copy.
    const std::optional<FileLock> held = LibraryFolder::tryLock(library());
    ASSERT_TRUE(held);

    // With the lock held, clearLeftovers returns false and the other copy's half-unpacked file
    // stays.
    EXPECT_FALSE(folder.clearLeftovers());

    EXPECT_EQ(contents(workFolder() / "being-unpacked.txt"), "another copy's work");
}

} // namespace
