/*
 * Tests FileLock::tryAcquire across processes. A forked child (OtherCopy) takes the library's lock
 * and holds it while the test checks that the lock cannot be taken. The test then ends or kills
 * the child, takes the lock, and checks whether the previous holder is reported killed. Other
 * tests cover one process holding it once, a symbolic link in place of the lock file, and telling
 * a lock held by another apart from one that cannot be made.
 */
#include "base/FileLock.h"

#include "../catalogue/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace yomikura;

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kLockFile = ".lock";

// Another process that takes the library's lock, says so through a pipe,
// and holds it until it is told to end or is killed.
class OtherCopy
{
public:
    // Two pipes link the processes: the child writes its one-byte answer into ready, and blocks
    // reading end until the parent closes end's write side. If a pipe cannot be made, m_pid stays
    // -1 and holdsTheLock is false.
    explicit OtherCopy(const fs::path& library)
    {
        int ready[2] = {-1, -1};
        int end[2] = {-1, -1};
        if (::pipe(ready) != 0 || ::pipe(end) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::close(end[1]);
            {
                // The lock lives in this inner scope so that its destructor runs before _exit,
                // which would skip it. That is the normal release end() relies on.
                const std::optional<FileLock> lock = FileLock::tryAcquire(library, kLockFile);
                const char got = lock ? 'y' : 'n';
                [[maybe_unused]] const ssize_t told = ::write(ready[1], &got, 1);
                char ignored = 0;
                // Returns when the parent closes its write end, or never, if the child is killed
                // first.
                [[maybe_unused]] const ssize_t ended = ::read(end[0], &ignored, 1);
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(end[0]);
        m_end = end[1];
        char got = 0;
        // Blocks until the child answers. If the child died or fork failed, read returns no byte
        // and m_holds stays false.
        m_holds = ::read(ready[0], &got, 1) == 1 && got == 'y';
        ::close(ready[0]);
    }
    ~OtherCopy()
    {
        // Ending first lets a live child release normally. reap then sets m_pid to -1, so kill
        // sends no signal.
        end();
        kill();
    }
    OtherCopy(const OtherCopy&) = delete;
    OtherCopy& operator=(const OtherCopy&) = delete;

    bool holdsTheLock() const { return m_holds; }

    // Lets it end normally, releasing the lock, and waits for it.
    void end()
    {
        // Closing the write end gives the child's blocked read an end of file.
        if (m_end >= 0)
            ::close(m_end);
        m_end = -1;
        reap();
    }

    void kill()
    {
        // SIGKILL gives the child no chance to run the lock's destructor, as a crashed holder
        // would not.
        if (m_pid > 0)
            ::kill(m_pid, SIGKILL);
        reap();
    }

private:
    void reap()
    {
        // Waiting makes sure the child is gone before the test tries the lock. Setting m_pid to -1
        // makes later calls do nothing.
        if (m_pid > 0)
            ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

    pid_t m_pid = -1;
    int m_end = -1;
    bool m_holds = false;
};

class FileLockTest : public ::testing::Test
{
protected:
    fs::path library() const { return m_root.path() / "青空文庫"; }

    TempFolder m_root;
};

TEST_F(FileLockTest, ASecondProcessCannotTakeTheLibraryUntilTheFirstEnds)
{
    OtherCopy other(library());
    ASSERT_TRUE(other.holdsTheLock());

    // While the child holds the lock, this process must be refused.
    EXPECT_FALSE(FileLock::tryAcquire(library(), kLockFile));

    other.end();
    const std::optional<FileLock> lock = FileLock::tryAcquire(library(), kLockFile);
    ASSERT_TRUE(lock);
    // A holder that ended normally must not be reported as killed.
    EXPECT_FALSE(lock->previousHolderWasKilled());
}

TEST_F(FileLockTest, AKilledHolderFreesTheLibraryAndIsKnownToHaveBeenKilled)
{
    OtherCopy other(library());
    ASSERT_TRUE(other.holdsTheLock());

    other.kill();

    const std::optional<FileLock> lock = FileLock::tryAcquire(library(), kLockFile);
    ASSERT_TRUE(lock);
    EXPECT_TRUE(lock->previousHolderWasKilled());
}

TEST_F(FileLockTest, OneProcessHoldsItOnceAndAReleaseFreesIt)
{
    {
        const std::optional<FileLock> first = FileLock::tryAcquire(library(), kLockFile);
        ASSERT_TRUE(first);
        // Even the process that holds the lock is refused a second one.
        EXPECT_FALSE(FileLock::tryAcquire(library(), kLockFile));
    }
    // Leaving the scope releases the first lock, so another process can take it.
    OtherCopy other(library());
    EXPECT_TRUE(other.holdsTheLock());
}

TEST_F(FileLockTest, ALinkInPlaceOfTheLockFileIsReplacedAndItsTargetLeftAlone)
{
    fs::create_directories(library());
    const fs::path elsewhere = m_root.path() / "notes.txt";
    std::ofstream(elsewhere) << "a reader's notes";
    // The link points at a reader's file outside the library. Taking the lock must replace the
    // link rather than write through it.
    fs::create_symlink(elsewhere, library() / ".lock");

    {
        const std::optional<FileLock> lock = FileLock::tryAcquire(library(), kLockFile);
        EXPECT_TRUE(lock);
    }

    std::ifstream in(elsewhere);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "a reader's notes");
    EXPECT_FALSE(fs::is_symlink(library() / ".lock"));
}

// A lock another holds is told apart from a lock file that cannot be made,
// so the reader is not told of a second copy that does not exist.
TEST_F(FileLockTest, SaysWhetherAnotherHoldsTheLock)
{
    bool heldByAnother = true;
    {
        const std::optional<FileLock> first = FileLock::tryAcquire(library(), kLockFile, &heldByAnother);
        ASSERT_TRUE(first);
        EXPECT_FALSE(heldByAnother);
        EXPECT_FALSE(FileLock::tryAcquire(library(), kLockFile, &heldByAnother));
        EXPECT_TRUE(heldByAnother);
    }

    fs::remove(library() / ".lock");
    // A directory in place of the lock file means no lock file can be made, so this failure must
    // not be reported as held by another.
    fs::create_directory(library() / ".lock");
    EXPECT_FALSE(FileLock::tryAcquire(library(), kLockFile, &heldByAnother));
    EXPECT_FALSE(heldByAnother);
}

} // namespace
