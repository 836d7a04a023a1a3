/*
 * Tests that WorkFolder's createHidden makes the library's work folder and records its name, temp,
 * as one line in the library's .hidden list, and that remove deletes the work folder again. Each
 * case gets its own root under the system temporary folder, holding a program folder and an empty
 * library. Before any step, SetUp asks WorkFolder for the library's path. The cases put unusual
 * things in the list's place: a FIFO, links, a 40 MB file, near-miss names, a last line without a
 * break. They also cover a linked library and removing when folders are missing.
 */
#include "library/WorkFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace yomikura;

namespace {

namespace fs = std::filesystem;

class WorkFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id and the test name give every case and every parallel run a root of its
        // own; remove_all first clears what an earlier aborted run left behind.
        m_root =
            fs::temp_directory_path() / ("yomikura-workfolder-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_root);
        fs::create_directories(library());
    }
    void TearDown() override { fs::remove_all(m_root); }

    fs::path program() const { return m_root / "program"; }
    // The library path comes from WorkFolder itself, so the cases follow wherever it places the
    // library.
    fs::path library() const { return WorkFolder(program()).libraryFolder(); }
    fs::path hiddenList() const { return library() / ".hidden"; }

    static std::string read(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void write(const fs::path& file, const std::string& text)
    {
        std::ofstream(file, std::ios::binary) << text;
    }

    // createHidden on a thread of its own, so a hang fails the test instead
    // of stopping the suite.
    bool createHiddenReturnsPromptly() const
    {
        auto done = std::async(std::launch::async, [this] { WorkFolder(program()).createHidden(); });
        // Ready only when createHidden finished within ten seconds.
        return done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    }

    fs::path m_root;
};

TEST_F(WorkFolderTest, AFifoInPlaceOfTheListIsLeftAloneAndDoesNotHang)
{
    // Opening a FIFO for reading waits for a writer that never comes, so the case checks that
    // createHidden returns and leaves the FIFO in place.
    ASSERT_EQ(::mkfifo(hiddenList().c_str(), 0600), 0);
    ASSERT_TRUE(createHiddenReturnsPromptly());
    EXPECT_TRUE(fs::is_fifo(hiddenList()));
    EXPECT_TRUE(fs::is_directory(WorkFolder(program()).path()));
}

TEST_F(WorkFolderTest, AListThatLinksToAFileElsewhereIsNeverWritten)
{
    const fs::path elsewhere = m_root / "elsewhere.txt";
    write(elsewhere, "someone else's file\n");
    fs::create_symlink(elsewhere, hiddenList());
    ASSERT_TRUE(createHiddenReturnsPromptly());
    EXPECT_EQ(read(elsewhere), "someone else's file\n");
    EXPECT_TRUE(fs::is_symlink(hiddenList()));
}

TEST_F(WorkFolderTest, ADanglingLinkCreatesNothingThroughIt)
{
    const fs::path target = m_root / "made-through-the-link";
    fs::create_symlink(target, hiddenList());
    ASSERT_TRUE(createHiddenReturnsPromptly());
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(WorkFolderTest, AHugeListIsSearchedToTheEndAndAppendedToOnce)
{
    std::string huge;
    const std::string line(99, 'x');
    // 400,000 lines of 99 x's and a line break: 400,000 × 100 = 40,000,000 bytes.
    for (int i = 0; i < 400'000; ++i) { // 40 MB
        huge += line;
        huge += '\n';
    }
    write(hiddenList(), huge);
    ASSERT_TRUE(createHiddenReturnsPromptly());
    // The 5 extra bytes are "temp\n"; the second call leaves the size unchanged, so the entry
    // appended at the very end is found and not added again.
    EXPECT_EQ(fs::file_size(hiddenList()), huge.size() + 5);
    ASSERT_TRUE(createHiddenReturnsPromptly());
    EXPECT_EQ(fs::file_size(hiddenList()), huge.size() + 5);
    std::ifstream in(hiddenList(), std::ios::binary);
    // The last 7 bytes are the list's final "x\n" followed by "temp\n".
    in.seekg(-7, std::ios::end);
    std::string tail(7, '\0');
    in.read(tail.data(), 7);
    EXPECT_EQ(tail, "x\ntemp\n");
}

TEST_F(WorkFolderTest, ANameOnlyFoundInsideALongerLineIsNotTheEntry)
{
    // Neither line equals temp, so a prefix or a longer name does not count and the entry is
    // appended.
    write(hiddenList(), "temporary\ntemp-old\n");
    ASSERT_TRUE(createHiddenReturnsPromptly());
    EXPECT_EQ(read(hiddenList()), "temporary\ntemp-old\ntemp\n");
}

TEST_F(WorkFolderTest, TheEntryOnTheLastLineWithoutLineBreakIsFound)
{
    // A last line of "temp" without a break, after a CR LF line, is the entry: the file is left
    // byte for byte, with no break added.
    write(hiddenList(), "notes\r\ntemp");
    ASSERT_TRUE(createHiddenReturnsPromptly());
    EXPECT_EQ(read(hiddenList()), "notes\r\ntemp");
}

// A library that is a link to a folder on another disk is the reader's
// choice: its work folder is the program's and is hidden there.
TEST_F(WorkFolderTest, ALibraryLinkedFromElsewhereStillGetsItsWorkFolder)
{
    const fs::path disk = m_root / "other-disk" / "library";
    fs::create_directories(disk);
    fs::remove_all(library());
    // The library becomes a directory link, so the work folder and the list have to land in the
    // link's target.
    fs::create_directory_symlink(disk, library());
    ASSERT_TRUE(createHiddenReturnsPromptly());
    EXPECT_TRUE(fs::is_directory(disk / "temp"));
    EXPECT_EQ(read(disk / ".hidden"), "temp\n");
}

// Leaving the program removes the work folder; a library the reader never
// had is not made on the way out, neither is the program folder.
TEST_F(WorkFolderTest, RemovingMakesNoMissingLibrary)
{
    // First case: no program folder at all. symlink_status makes a dangling link count as existing
    // too.
    fs::remove_all(program());
    WorkFolder(program()).remove();
    EXPECT_FALSE(fs::exists(fs::symlink_status(program())));

    // Second case: the program folder exists but has no library.
    fs::create_directories(program());
    WorkFolder(program()).remove();
    EXPECT_FALSE(fs::exists(fs::symlink_status(library())));
}

TEST_F(WorkFolderTest, RemovingDeletesTheWorkFolderWithItsContents)
{
    WorkFolder(program()).createHidden();
    // A file inside the work folder means remove has to delete the folder's contents, while the
    // library itself stays.
    write(WorkFolder(program()).path() / "work.zip", "archive");
    WorkFolder(program()).remove();
    EXPECT_FALSE(fs::exists(fs::symlink_status(WorkFolder(program()).path())));
    EXPECT_TRUE(fs::is_directory(library()));
}

} // namespace
