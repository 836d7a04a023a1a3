/*
 * Tests the zip extractor by building an archive with ZipWriter, sometimes corrupting its entries
 * with ZipPatcher, and extracting it from a file or from memory into a target folder inside a
 * fresh TempFolder. Each test checks the ExtractResult's status, error text, file list and refused
 * list against what actually landed on disk. The fixture lists everything under the temporary
 * folder except the archive, so a stray, partial or escaped write anywhere in it makes the listing
 * differ. Parameterised suites run the same checks across both compression methods, kinds of entry
 * damage, path refusal and normalisation, size and member caps, non-archives, name encodings and
 * write failures.
 */
#include "net/ZipExtractor.h"

#include "catalogue/TempFolder.h"
#include "support/ZipWriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace yomikura;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using ::testing::UnorderedElementsAreArray;

namespace fs = std::filesystem;

namespace {

// The member text most tests extract; its bytes are read back and compared byte for byte with what
// was written.
const fs::path kWorkText = fs::path(YOMIKURA_FIXTURES) / "works" / "mikan_sjis.txt";

std::string readBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    // Reads the whole file as raw bytes through stream iterators; a file that cannot be opened
    // yields an empty string rather than an error, so targetFile on a missing file compares as "".
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& file, std::string_view bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    // Truncating first means the file ends up holding exactly these bytes, whatever longer content
    // it had before.
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

fs::path utf8Path(std::string_view text)
{
    // Going through u8string makes the bytes count as UTF-8 whatever the narrow encoding is, so
    // non-ASCII member names map to the same path the extractor writes.
    return fs::path(std::u8string(text.begin(), text.end()));
}

// Every file and link below root, relative to it, as UTF-8 text.
std::vector<std::string> entriesBelow(const fs::path& root)
{
    std::vector<std::string> entries;
    // A root that was never created gives an empty list, so tests where not even the target folder
    // was made can expect IsEmpty.
    if (!fs::exists(root)) {
        return entries;
    }
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // Plain folders are left out and only files and links are counted; is_directory follows
        // links, so the symlink check is what keeps a link to a folder in the list. The iterator
        // does not descend through linked folders.
        if (!entry.is_directory() || entry.is_symlink()) {
            // The generic form uses '/' on every platform, which is why expectations are written
            // as "a/b/out/name".
            const std::u8string relative = entry.path().lexically_relative(root).generic_u8string();
            entries.emplace_back(relative.begin(), relative.end());
        }
    }
    return entries;
}

// Turns the paths reported in ExtractResult into '/'-separated UTF-8 strings so matchers can
// compare them with plain literals.
std::vector<std::string> genericStrings(const std::vector<fs::path>& paths)
{
    std::vector<std::string> strings;
    for (const fs::path& path : paths) {
        const std::u8string text = path.generic_u8string();
        strings.emplace_back(text.begin(), text.end());
    }
    return strings;
}

// A picture's worth of bytes: every byte value, zeros and all.
std::string binaryBytes()
{
    std::string bytes;
    // Forty rounds of 256 bytes give 10240 bytes; since 7 is odd, value * 7 modulo 256 visits all
    // 256 values once per round, so every byte, zero included, appears forty times. For example,
    // round 1 and value 37 give (259 + 1) & 0xFF = 4.
    for (int round = 0; round < 40; ++round) {
        for (int value = 0; value < 256; ++value) {
            bytes.push_back(static_cast<char>((value * 7 + round) & 0xFF));
        }
    }
    return bytes;
}

// The target lies three folders below the test's own folder, so that a
// member climbing out with up to three ".." still lands where the test
// looks: every file the test's folder holds is accounted for.
class ZipExtractorTest : public ::testing::Test
{
protected:
    // Writes the archive to disk first, then extracts it from the file with the given limits,
    // which default to a default-constructed ExtractLimits.
    ExtractResult extract(const ZipWriter& writer, const ExtractLimits& limits = {}) const
    {
        writer.write(m_archive);
        return extractZip(m_archive, m_target, limits);
    }

    // Extracts whatever already sits at the archive path, for tests that patch the archive after
    // writing it or that put something other than an archive there.
    ExtractResult extractArchive(const ExtractLimits& limits = {}) const
    {
        return extractZip(m_archive, m_target, limits);
    }

    // Reads a file below the target by its UTF-8 relative name; a missing file reads as "".
    std::string targetFile(std::string_view relative) const
    {
        return readBytes(m_target / utf8Path(relative));
    }

    // What the test's folder holds besides the archive, relative to it.
    std::vector<std::string> everythingWritten() const
    {
        std::vector<std::string> entries = entriesBelow(m_temp.path());
        // Removes only the archive at the top of the temporary folder; anything else, including a
        // file of that name deeper down, stays in the list.
        std::erase(entries, "work.zip");
        return entries;
    }

    // Declared before the two paths so that it is constructed first; both paths are built from its
    // path.
    TempFolder m_temp;
    const fs::path m_archive = m_temp.path() / "work.zip";
    // The target is not created here: tests that need it to exist create it themselves, and the
    // rest check that the extractor creates it, along with its two parent folders.
    const fs::path m_target = m_temp.path() / "a" / "b" / "out";
};

// Runs each test below once per compression method, given by GetParam().
class ZipExtractorMethods
    : public ZipExtractorTest
    , public ::testing::WithParamInterface<ZipWriter::Method>
{
};

TEST_P(ZipExtractorMethods, StoresTheWorkTextByteForByte)
{
    // The member's content comes from the fixture file on disk, compressed with the method under
    // test.
    const ExtractResult result = extract(ZipWriter().addFile("akutagawa_mikan.txt", kWorkText, GetParam()));

    ASSERT_EQ(result.status, ExtractStatus::Ok) << result.error;
    EXPECT_THAT(genericStrings(result.files), ElementsAre("akutagawa_mikan.txt"));
    EXPECT_THAT(result.refused, IsEmpty());
    const std::string original = readBytes(kWorkText);
    // Makes sure the fixture was really found and read; an empty or tiny original would let the
    // comparison below pass without testing anything.
    ASSERT_GT(original.size(), 10000u);
    EXPECT_EQ(targetFile("akutagawa_mikan.txt"), original);
    // The one file must be the only thing written: no temporary or leftover file may sit beside
    // it.
    EXPECT_THAT(everythingWritten(), ElementsAre("a/b/out/akutagawa_mikan.txt"));
}

TEST_P(ZipExtractorMethods, DamagedDataFailsToReadAndKeepsTheFileItWouldReplace)
{
    fs::create_directories(m_target);
    // An older file under the damaged member's name; the test requires it to come through the
    // failure unchanged.
    writeBytes(m_target / "mikan.txt", "the copy from before");
    ZipWriter()
        .add("first.txt", "intact")
        .addFile("mikan.txt", kWorkText, GetParam())
        .add("last.txt", "never reached")
        .write(m_archive);
    // Corrupts the stored data of mikan.txt while leaving its entry alone.
    ZipPatcher(m_archive).damageData("mikan.txt").save();

    const ExtractResult result = extractArchive();

    EXPECT_EQ(result.status, ExtractStatus::ReadFailed);
    EXPECT_THAT(result.error, ::testing::HasSubstr("mikan.txt"));
    // The member before the damaged one is written and reported, and last.txt is never reached:
    // the run stops at the first member that fails to read.
    EXPECT_THAT(genericStrings(result.files), ElementsAre("first.txt"));
    EXPECT_EQ(targetFile("mikan.txt"), "the copy from before");
    EXPECT_THAT(everythingWritten(), UnorderedElementsAre("a/b/out/first.txt", "a/b/out/mikan.txt"));
}

TEST_P(ZipExtractorMethods, AWrongChecksumFailsToReadAndWritesNothingOfTheMember)
{
    ZipWriter()
        .add("first.txt", "intact")
        .addFile("mikan.txt", kWorkText, GetParam())
        .add("last.txt", "never reached")
        .write(m_archive);
    // Declares a CRC that does not match the member's data, which reads and inflates without error
    // otherwise.
    ZipPatcher(m_archive).declareCrc("mikan.txt", 0x12345678).save();

    const ExtractResult result = extractArchive();

    EXPECT_EQ(result.status, ExtractStatus::ReadFailed);
    EXPECT_THAT(result.error, ::testing::HasSubstr("mikan.txt"));
    EXPECT_THAT(genericStrings(result.files), ElementsAre("first.txt"));
    // With no earlier copy there, not even an empty or partial mikan.txt may be left behind.
    EXPECT_THAT(everythingWritten(), ElementsAre("a/b/out/first.txt"));
}

TEST_P(ZipExtractorMethods, AnArchiveInMemoryExtractsAsFromAFile)
{
    ZipWriter()
        .addFile("mikan.txt", kWorkText, GetParam())
        .add("挿絵/fig01.png", binaryBytes(), ZipWriter::Method::Store)
        .write(m_archive);
    const std::string archive = readBytes(m_archive);
    // The file is removed so the in-memory extraction cannot be reading from disk.
    fs::remove(m_archive);

    const ExtractResult result = extractZipInMemory(archive, m_target);

    ASSERT_EQ(result.status, ExtractStatus::Ok) << result.error;
    EXPECT_THAT(genericStrings(result.files), ElementsAre("mikan.txt", "挿絵/fig01.png"));
    // Reported because the target and the picture's subfolder did not exist and had to be created.
    EXPECT_TRUE(result.madeFolders);
    EXPECT_EQ(targetFile("mikan.txt"), readBytes(kWorkText));
    EXPECT_EQ(targetFile("挿絵/fig01.png"), binaryBytes());
}

// An empty member has no data, size 0 and CRC 0: it is no damaged one.
TEST_P(ZipExtractorMethods, AnEmptyMemberIsAnEmptyFile)
{
    // The second member uses the writer's default method, so an empty member is followed by an
    // ordinary one.
    const ExtractResult result =
        extract(ZipWriter().add("empty.txt", "", GetParam()).add("after.txt", "after"));

    ASSERT_EQ(result.status, ExtractStatus::Ok) << result.error;
    EXPECT_THAT(genericStrings(result.files), ElementsAre("empty.txt", "after.txt"));
    EXPECT_EQ(targetFile("empty.txt"), "");
    EXPECT_EQ(targetFile("after.txt"), "after");
}

// Names the instances "Stored" and "Deflated" instead of index numbers.
INSTANTIATE_TEST_SUITE_P(Methods, ZipExtractorMethods,
                         ::testing::Values(ZipWriter::Method::Store, ZipWriter::Method::Deflate),
                         [](const auto& info) {
                             return info.param == ZipWriter::Method::Store ? "Stored" : "Deflated";
                         });

// One extractor for a run of archives keeps its inflater and buffers: a
// long member, then a damaged one, leave nothing in them that the next,
// shorter member would take for its own bytes.
TEST_F(ZipExtractorTest, OneExtractorTakesArchiveAfterArchiveAsFreshOnesWould)
{
    const std::string text = readBytes(kWorkText);
    // Writes the archive to the shared path and returns its bytes; each call overwrites the
    // previous archive.
    const auto archiveOf = [this](const ZipWriter& writer) {
        writer.write(m_archive);
        return readBytes(m_archive);
    };
    // Three copies of the text make the first member longer than any that follows.
    const std::string longer = archiveOf(ZipWriter().add("long.txt", text + text + text));
    // The damaged archive has to be patched between writing and reading, so it cannot use the
    // lambda.
    ZipWriter().add("damaged.txt", text).write(m_archive);
    ZipPatcher(m_archive).declareCrc("damaged.txt", 0x12345678).save();
    const std::string damaged = readBytes(m_archive);
    const std::string shorter = archiveOf(ZipWriter().add("short.txt", text.substr(0, 100)));

    ZipExtractor extractor;
    const std::vector<std::pair<std::string, ExtractStatus>> runs = {
        {longer, ExtractStatus::Ok}, {damaged, ExtractStatus::ReadFailed}, {shorter, ExtractStatus::Ok}};
    for (const auto& [archive, status] : runs)
        EXPECT_EQ(extractor.extractInMemory(archive, m_target, TargetFolder::MayHoldFiles).status, status);

    EXPECT_EQ(targetFile("long.txt"), text + text + text);
    EXPECT_EQ(targetFile("short.txt"), text.substr(0, 100));
    // Nothing of the damaged member may appear, and each file must hold exactly its own member's
    // bytes.
    EXPECT_THAT(everythingWritten(), UnorderedElementsAre("a/b/out/long.txt", "a/b/out/short.txt"));
}

// Into a folder held open, the files go where the descriptor points, even
// when the folder's name has moved on since, and the descriptor stays open
// for the next archive.
TEST_F(ZipExtractorTest, IntoAnOpenFolderWritesThroughTheDescriptorAndLeavesItOpen)
{
    fs::create_directories(m_target);
    // O_DIRECTORY makes the open fail unless the path is a folder; the assertion below stops the
    // test if it did.
    const int folder = ::open(m_target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    const fs::path moved = m_temp.path() / "moved";
    // After the rename the descriptor still refers to the folder, now at moved, while the old path
    // no longer exists.
    fs::rename(m_target, moved);
    ZipWriter().add("first.txt", "first").write(m_archive);
    const std::string first = readBytes(m_archive);
    ZipWriter().add("second.txt", "second").write(m_archive);
    const std::string second = readBytes(m_archive);

    ZipExtractor extractor;
    // The first archive is told the folder is emptied, the second that it may hold files, since by
    // then it holds first.txt.
    const ExtractResult one = extractor.extractInMemory(first, folder, TargetFolder::Emptied);
    const ExtractResult two = extractor.extractInMemory(second, folder, TargetFolder::MayHoldFiles);

    EXPECT_TRUE(one.ok()) << one.error;
    EXPECT_TRUE(two.ok()) << two.error;
    EXPECT_EQ(readBytes(moved / "first.txt"), "first");
    EXPECT_EQ(readBytes(moved / "second.txt"), "second");
    EXPECT_FALSE(fs::exists(m_target));
    // F_GETFD returns -1 on a closed descriptor, so a valid result shows the extractor left it
    // open.
    EXPECT_NE(::fcntl(folder, F_GETFD), -1);
    ::close(folder);
}

// In a target known to be empty each file is written under its own name at
// once; a damaged member leaves nothing, and a name held twice ends as the
// later member, as it would anywhere else.
TEST_F(ZipExtractorTest, AnEmptiedTargetGetsEveryGoodMemberAndNothingOfABadOne)
{
    ZipWriter().add("a.txt", "first").add("b.txt", "second").addFile("mikan.txt", kWorkText).write(m_archive);
    // Renaming b.txt gives two members named a.txt, and the third member's data is corrupted.
    ZipPatcher(m_archive).rename("b.txt", "a.txt").damageData("mikan.txt").save();
    const std::string archive = readBytes(m_archive);
    fs::remove(m_archive);

    const ExtractResult result = extractZipInMemory(archive, m_target, TargetFolder::Emptied);

    EXPECT_EQ(result.status, ExtractStatus::ReadFailed);
    EXPECT_THAT(result.error, ::testing::HasSubstr("mikan.txt"));
    // Both members under the same name are reported, once each.
    EXPECT_THAT(genericStrings(result.files), ElementsAre("a.txt", "a.txt"));
    // The later member's content wins.
    EXPECT_EQ(targetFile("a.txt"), "second");
    // Only a.txt is on disk: the damaged member left no file at all.
    EXPECT_THAT(everythingWritten(), ElementsAre("a/b/out/a.txt"));
}

// Members too large to inflate whole in memory are inflated in chunks.
TEST_F(ZipExtractorTest, AMemberOfManyMegabytesIsWrittenByteForByte)
{
    std::string text;
    const std::string work = readBytes(kWorkText);
    // 9u << 20 is 9437184 bytes; whole copies are appended until the text reaches at least that.
    while (text.size() < (9u << 20)) {
        text += work;
    }

    ASSERT_EQ(extract(ZipWriter().add("全集.txt", text)).status, ExtractStatus::Ok);
    // Compares with == inside EXPECT_TRUE so that a mismatch does not print megabytes of text.
    EXPECT_TRUE(targetFile("全集.txt") == text) << "the file differs from the member";
}

// ---- Members that are not what their entry declares ----------------------

// How the entry of mikan.txt is made to differ from its data. libzip reads a
// member without data as empty and says nothing; no case may end with a file.
enum class Damage
{
    // The entry keeps the text's real size and CRC while its compressed size is declared 0.
    NoData,        // no compressed data; the text's size and CRC declared
    NoDataButACrc, // no data, size 0, and a CRC no empty member has
    Understated,   // a tenth of its size declared
    Overstated,    // 100 bytes more declared
    // The sizes stay honest, only the CRC differs from the data.
    WrongCrc,
};

// Where the archive is read from, and what the target holds beforehand.
enum class Source
{
    // Read from disk with extractZip, with an older mikan.txt already in the target.
    FileIntoFilledTarget,
    MemoryIntoFilledTarget,
    // Read from memory into a target that does not exist beforehand and is declared Emptied.
    MemoryIntoEmptiedTarget,
};

using DamageCase = std::tuple<Damage, ZipWriter::Method, Source>;

// Looks names up by enum value, so both arrays must stay in the enums' order.
std::string caseName(const DamageCase& c)
{
    static const char* const kDamages[] = {"NoData", "NoDataButACrc", "Understated", "Overstated",
                                           "WrongCrc"};
    static const char* const kSources[] = {"FromFile", "FromMemory", "FromMemoryIntoEmptied"};
    const auto [damage, method, source] = c;
    // For example, Overstated, Deflate and MemoryIntoEmptiedTarget give
    // "Overstated_Deflated_FromMemoryIntoEmptied".
    return std::string(kDamages[static_cast<int>(damage)]) +
           (method == ZipWriter::Method::Store ? "_Stored_" : "_Deflated_") +
           kSources[static_cast<int>(source)];
}

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const DamageCase& c, std::ostream* os)
{
    *os << caseName(c);
}

class ZipExtractorDamaged
    : public ZipExtractorTest
    , public ::testing::WithParamInterface<DamageCase>
{
protected:
    void damage(Damage how) const
    {
        // The uncompressed size of the fixture text, from which the understated and overstated
        // sizes are derived.
        const auto size = static_cast<std::uint32_t>(fs::file_size(kWorkText));
        ZipPatcher patcher(m_archive);
        switch (how) {
        case Damage::NoData:
            patcher.declareCompressedSize("mikan.txt", 0);
            break;
        case Damage::NoDataButACrc:
            // An empty member must declare size 0 and CRC 0, so this entry looks empty yet cannot
            // be a genuine empty member.
            patcher.declareCompressedSize("mikan.txt", 0)
                .declareSize("mikan.txt", 0)
                .declareCrc("mikan.txt", 0x1234);
            break;
        case Damage::Understated:
            // For a text of 12000 bytes, 1200 would be declared.
            patcher.declareSize("mikan.txt", size / 10);
            break;
        case Damage::Overstated:
            patcher.declareSize("mikan.txt", size + 100);
            break;
        case Damage::WrongCrc:
            patcher.declareCrc("mikan.txt", 0x12345678);
            break;
        }
        // The changes reach the archive only when saved.
        patcher.save();
    }

    ExtractResult extractFrom(Source source) const
    {
        // From a file, extractZip takes no TargetFolder argument, so only in-memory sources choose
        // one.
        if (source == Source::FileIntoFilledTarget) {
            return extractArchive();
        }
        const TargetFolder state =
            source == Source::MemoryIntoEmptiedTarget ? TargetFolder::Emptied : TargetFolder::MayHoldFiles;
        // Reads the already patched archive from disk into memory before extracting it.
        return extractZipInMemory(readBytes(m_archive), m_target, state);
    }
};

TEST_P(ZipExtractorDamaged, FailsToReadAndLeavesNothingOfTheMember)
{
    const auto [how, method, source] = GetParam();
    ZipWriter()
        .add("first.txt", "intact")
        .addFile("mikan.txt", kWorkText, method)
        .add("last.txt", "never reached")
        .write(m_archive);
    damage(how);
    // An emptied target must not hold a file beforehand, since the extractor is told it is empty.
    const bool filled = source != Source::MemoryIntoEmptiedTarget;
    if (filled) {
        fs::create_directories(m_target);
        writeBytes(m_target / "mikan.txt", "the copy from before");
    }

    const ExtractResult result = extractFrom(source);

    EXPECT_EQ(result.status, ExtractStatus::ReadFailed) << result.error;
    EXPECT_THAT(result.error, ::testing::HasSubstr("mikan.txt"));
    EXPECT_THAT(genericStrings(result.files), ElementsAre("first.txt"));
    if (filled) {
        EXPECT_EQ(targetFile("mikan.txt"), "the copy from before");
        EXPECT_THAT(everythingWritten(), UnorderedElementsAre("a/b/out/first.txt", "a/b/out/mikan.txt"));
    } else {
        // In the emptied case there is no earlier copy, so only first.txt may exist.
        EXPECT_THAT(everythingWritten(), ElementsAre("a/b/out/first.txt"));
    }
}

// Every damage crossed with every method and every source: 5 × 2 × 3 = 30 cases.
INSTANTIATE_TEST_SUITE_P(
    Entries, ZipExtractorDamaged,
    ::testing::Combine(::testing::Values(Damage::NoData, Damage::NoDataButACrc, Damage::Understated,
                                         Damage::Overstated, Damage::WrongCrc),
                       ::testing::Values(ZipWriter::Method::Store, ZipWriter::Method::Deflate),
                       ::testing::Values(Source::FileIntoFilledTarget, Source::MemoryIntoFilledTarget,
                                         Source::MemoryIntoEmptiedTarget)),
    [](const auto& info) { return caseName(info.param); });

// Members too large to inflate whole are checked as they are inflated.
TEST_F(ZipExtractorTest, AMemberOfManyMegabytesWithAWrongCrcFailsToRead)
{
    std::string text;
    const std::string work = readBytes(kWorkText);
    // The same text of at least 9 MiB, large enough to be inflated in chunks.
    while (text.size() < (9u << 20)) {
        text += work;
    }
    ZipWriter().add("全集.txt", text).write(m_archive);
    // The CRC mismatch shows up only once the whole member has been inflated.
    ZipPatcher(m_archive).declareCrc("全集.txt", 0x12345678).save();

    const ExtractResult result = extractArchive();

    EXPECT_EQ(result.status, ExtractStatus::ReadFailed);
    // The only member fails, so nothing is reported and no partial file may be left, not even the
    // target folder's contents.
    EXPECT_THAT(result.files, IsEmpty());
    EXPECT_THAT(everythingWritten(), IsEmpty());
}

TEST_F(ZipExtractorTest, WritesTextAndPictureSideBySide)
{
    const std::string picture = binaryBytes();
    const ExtractResult result = extract(
        ZipWriter().addFile("mikan.txt", kWorkText).add("fig01.png", picture, ZipWriter::Method::Store));

    ASSERT_EQ(result.status, ExtractStatus::Ok) << result.error;
    EXPECT_THAT(genericStrings(result.files), ElementsAre("mikan.txt", "fig01.png"));
    EXPECT_EQ(targetFile("mikan.txt"), readBytes(kWorkText));
    EXPECT_EQ(targetFile("fig01.png"), picture);
}

TEST_F(ZipExtractorTest, CreatesFoldersOfEntriesAndOfNames)
{
    // A folder entry with a file in it, a file whose folders have no entries, and an empty folder
    // entry.
    const ExtractResult result = extract(ZipWriter()
                                             .addFolder("挿絵/")
                                             .add("挿絵/fig01.png", "picture")
                                             .add("deep/er/text.txt", "no folder entries before it")
                                             .addFolder("empty/"));

    ASSERT_EQ(result.status, ExtractStatus::Ok) << result.error;
    // Folder entries create folders but are not listed among the files.
    EXPECT_THAT(genericStrings(result.files), ElementsAre("挿絵/fig01.png", "deep/er/text.txt"));
    EXPECT_EQ(targetFile("挿絵/fig01.png"), "picture");
    EXPECT_EQ(targetFile("deep/er/text.txt"), "no folder entries before it");
    EXPECT_TRUE(fs::is_directory(m_target / "empty"));
    EXPECT_TRUE(fs::is_empty(m_target / "empty"));
}

TEST_F(ZipExtractorTest, CreatesAMissingTargetFolder)
{
    ASSERT_FALSE(fs::exists(m_target));
    const ExtractResult result = extract(ZipWriter().add("a.txt", "a"));

    ASSERT_EQ(result.status, ExtractStatus::Ok) << result.error;
    EXPECT_EQ(targetFile("a.txt"), "a");
}

TEST_F(ZipExtractorTest, OverwritesAnExistingFile)
{
    fs::create_directories(m_target);
    // Longer than the new content, so a write that did not truncate would leave the old tail
    // behind.
    writeBytes(m_target / "mikan.txt", "an older and much longer copy of the text than the new one");

    const ExtractResult result = extract(ZipWriter().add("mikan.txt", "new"));

    ASSERT_EQ(result.status, ExtractStatus::Ok) << result.error;
    EXPECT_EQ(targetFile("mikan.txt"), "new");
    EXPECT_THAT(everythingWritten(), ElementsAre("a/b/out/mikan.txt"));
}

// A member whose path must not be written; the members around it must be.
struct RefusedCase
{
    const char* name;
    std::string member;
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

class ZipExtractorRefuses
    : public ZipExtractorTest
    , public ::testing::WithParamInterface<RefusedCase>
{
};

TEST_P(ZipExtractorRefuses, RefusesTheMemberAndWritesTheOthers)
{
    const std::string member = GetParam().member;
    // The refused member sits between two good ones, which must both still be written.
    const ExtractResult result =
        extract(ZipWriter().add("before.txt", "before").add(member, "escaped").add("after.txt", "after"));

    // A refused member does not fail the extraction; it is only listed.
    ASSERT_EQ(result.status, ExtractStatus::Ok) << result.error;
    ASSERT_EQ(result.refused.size(), 1u);
    // The refused member is reported under its name as stored.
    EXPECT_EQ(result.refused[0].name, member);
    EXPECT_FALSE(result.refused[0].reason.empty());
    EXPECT_THAT(genericStrings(result.files), ElementsAre("before.txt", "after.txt"));
    EXPECT_THAT(everythingWritten(), UnorderedElementsAre("a/b/out/before.txt", "a/b/out/after.txt"));
}

// The target lies three levels below the temporary folder, so even "../../../x" would land where
// everythingWritten looks. Backslashes count as separators here, and drive letters, UNC prefixes,
// an empty name and names ending in ".." or "." are all refused.
const RefusedCase kRefusedCases[] = {
    {"ParentFolder", "../x"},
    {"ThreeLevelsUp", "../../../x"},
    {"DownThenFurtherUp", "a/../../x"},
    {"UpAfterDotFolders", "./a/./../../x"},
    {"BackslashParent", "..\\x"},
    {"BackslashesUp", "..\\..\\x"},
    {"MixedSeparatorsUp", "a\\../..\\x"},
    {"BackslashRoot", "\\x"},
    {"DriveLetterBackslash", "C:\\x"},
    {"DriveLetterSlash", "c:/x"},
    {"DriveRelative", "C:x"},
    {"UncPath", "\\\\server\\share\\x"},
    {"EmptyName", ""},
    {"EndsInParent", "a/.."},
    {"EndsInDot", "a/."},
};

INSTANTIATE_TEST_SUITE_P(Paths, ZipExtractorRefuses, ::testing::ValuesIn(kRefusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An absolute name that points into the test's own folder, where the test
// can see whether anything landed.
TEST_F(ZipExtractorTest, RefusesAnAbsoluteName)
{
    // An absolute name pointing into the temporary folder, outside the target.
    const std::string absolute = (m_temp.path() / "x").string();
    const ExtractResult result = extract(ZipWriter().add("before.txt", "before").add(absolute, "escaped"));

    ASSERT_EQ(result.status, ExtractStatus::Ok) << result.error;
    ASSERT_EQ(result.refused.size(), 1u);
    EXPECT_EQ(result.refused[0].name, absolute);
    EXPECT_THAT(everythingWritten(), ElementsAre("a/b/out/before.txt"));
}

// ".." that stays inside the target, "." and backslashes are resolved.
struct NormalisedCase
{
    const char* name;
    std::string member;
    std::string written;
};

void PrintTo(const NormalisedCase& c, std::ostream* os)
{
    *os << c.name;
}

class ZipExtractorNormalises
    : public ZipExtractorTest
    , public ::testing::WithParamInterface<NormalisedCase>
{
};

TEST_P(ZipExtractorNormalises, WritesUnderTheResolvedPath)
{
    const ExtractResult result = extract(ZipWriter().add(GetParam().member, "text"));

    ASSERT_EQ(result.status, ExtractStatus::Ok) << result.error;
    EXPECT_THAT(result.refused, IsEmpty());
    EXPECT_THAT(genericStrings(result.files), ElementsAre(GetParam().written));
    EXPECT_THAT(everythingWritten(), ElementsAre("a/b/out/" + GetParam().written));
    EXPECT_EQ(targetFile(GetParam().written), "text");
}

// A colon after the first component is kept as part of the name, unlike the drive-letter forms
// among the refused names.
const NormalisedCase kNormalisedCases[] = {
    {"ParentThatStaysInside", "a/../b.txt", "b.txt"},
    {"DotFolder", "./c.txt", "c.txt"},
    {"DoubledSlash", "d//e.txt", "d/e.txt"},
    {"BackslashFolder", "f\\g.txt", "f/g.txt"},
    {"BackslashesWithParent", "h\\i\\..\\j.txt", "h/j.txt"},
    {"ColonInsideAName", "k/C:l.txt", "k/C:l.txt"},
};

INSTANTIATE_TEST_SUITE_P(Paths, ZipExtractorNormalises, ::testing::ValuesIn(kNormalisedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZipExtractorTest, RefusesALinkEntryAndCreatesNoLink)
{
    // A link entry pointing at an absolute path outside the target.
    const ExtractResult result =
        extract(ZipWriter().addSymlink("passwd", "/etc/passwd").add("after.txt", "after"));

    ASSERT_EQ(result.status, ExtractStatus::Ok) << result.error;
    ASSERT_EQ(result.refused.size(), 1u);
    EXPECT_EQ(result.refused[0].name, "passwd");
    // symlink_status does not follow links, so even a dangling link would count as existing here.
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_target / "passwd")));
    EXPECT_THAT(everythingWritten(), ElementsAre("a/b/out/after.txt"));
}

TEST_F(ZipExtractorTest, NeverFollowsALinkedFolderOutOfTheTarget)
{
    const fs::path elsewhere = m_temp.path() / "elsewhere";
    fs::create_directories(elsewhere);
    fs::create_directories(m_target);
    // A link inside the target to a folder outside it.
    fs::create_directory_symlink(elsewhere, m_target / "linked");

    const ExtractResult result =
        extract(ZipWriter().add("linked/x.txt", "escaped").add("linked/deeper/y.txt", "escaped"));

    ASSERT_EQ(result.status, ExtractStatus::Ok) << result.error;
    // Both members are refused, including the deeper one whose folder would have to be created
    // through the link.
    EXPECT_EQ(result.refused.size(), 2u);
    EXPECT_THAT(result.files, IsEmpty());
    // Nothing may arrive in the outside folder by way of the link.
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST_F(ZipExtractorTest, ReplacesALinkedFileInsteadOfWritingThroughIt)
{
    const fs::path outside = m_temp.path() / "outside.txt";
    writeBytes(outside, "keep");
    fs::create_directories(m_target);
    // A link under the member's name pointing at a file outside the target.
    fs::create_symlink(outside, m_target / "mikan.txt");

    const ExtractResult result = extract(ZipWriter().add("mikan.txt", "new"));

    ASSERT_EQ(result.status, ExtractStatus::Ok) << result.error;
    // The outside file keeps its content, so the new content was not written through the link.
    EXPECT_EQ(readBytes(outside), "keep");
    // Looked at without following links, the name is now a regular file: the link was replaced.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(m_target / "mikan.txt")));
    EXPECT_EQ(targetFile("mikan.txt"), "new");
}

// libzip reads a NUL inside a stored name as a space; the name is never cut
// short at it, so "a.txt<NUL>.exe" cannot turn into "a.txt".
TEST_F(ZipExtractorTest, ANulInAStoredNameNeverShortensIt)
{
    // The name is written with '#' and then patched to the same ten bytes with a NUL where '#'
    // was.
    ZipWriter().add("a.txt#.exe", "text").write(m_archive);
    ZipPatcher(m_archive).rename("a.txt#.exe", std::string_view("a.txt\0.exe", 10)).save();

    const ExtractResult result = extractArchive();

    ASSERT_EQ(result.status, ExtractStatus::Ok) << result.error;
    EXPECT_FALSE(fs::exists(m_target / "a.txt"));
    // The loop checks only what was written: no name may hold a NUL and none may be the shortened
    // "a.txt".
    for (const std::string& name : everythingWritten()) {
        EXPECT_EQ(name.find('\0'), std::string::npos);
        EXPECT_NE(name, "a/b/out/a.txt");
    }
}

TEST_F(ZipExtractorTest, MoreMembersThanTheCapWritesNothing)
{
    // Three members, one more than the first cap.
    const ZipWriter writer = ZipWriter().add("1.txt", "1").add("2.txt", "2").add("3.txt", "3");

    ExtractLimits limits;
    limits.maxMembers = 2;
    const ExtractResult result = extract(writer, limits);

    EXPECT_EQ(result.status, ExtractStatus::TooManyMembers);
    EXPECT_FALSE(result.error.empty());
    EXPECT_THAT(result.files, IsEmpty());
    // The test requires that nothing is written when the count is over the cap, not even the first
    // members.
    EXPECT_THAT(everythingWritten(), IsEmpty());

    // The same archive passes once the cap equals the member count.
    limits.maxMembers = 3;
    EXPECT_EQ(extractArchive(limits).status, ExtractStatus::Ok);
}

// Many megabytes of zeros deflate to a few kilobytes; the archive says how
// large they inflate, so nothing is written at all.
TEST_F(ZipExtractorTest, ADeclaredBombIsRefusedBeforeAnythingIsWritten)
{
    const ZipWriter writer =
        ZipWriter().add("first.txt", "small").add("zeros.txt", std::string(8 << 20, '\0'));
    writer.write(m_archive);
    // Confirms the zeros deflated to under 64 KiB, so the archive itself is small and only its
    // declared size is large.
    ASSERT_LT(fs::file_size(m_archive), 64u * 1024);

    ExtractLimits limits;
    // A cap of 1 MiB, far below the 8 MiB declared.
    limits.maxTotalBytes = 1 << 20;
    const ExtractResult result = extractArchive(limits);

    EXPECT_EQ(result.status, ExtractStatus::TooLarge);
    EXPECT_FALSE(result.error.empty());
    EXPECT_THAT(result.files, IsEmpty());
    EXPECT_THAT(everythingWritten(), IsEmpty());
}

// The same bomb claiming to inflate to ten bytes is damaged: it is read one
// byte past what it declares, so it fails long before the cap, which it
// would reach if it were inflated whole; nothing of it is left.
TEST_F(ZipExtractorTest, ABombThatLiesAboutItsSizeIsStoppedAtItsDeclaredSize)
{
    ZipWriter()
        .add("first.txt", "small")
        .add("zeros.txt", std::string(8 << 20, '\0'))
        .add("after.txt", "after")
        .write(m_archive);
    // Declares 10 bytes for a member that inflates to 8 MiB.
    ZipPatcher(m_archive).declareSize("zeros.txt", 10).save();

    ExtractLimits limits;
    limits.maxTotalBytes = 1 << 20;
    const ExtractResult result = extractArchive(limits);

    EXPECT_EQ(result.status, ExtractStatus::ReadFailed) << result.error;
    EXPECT_THAT(result.error, ::testing::HasSubstr("zeros.txt"));
    // The small member before is written; after.txt is never reached once the lying member fails.
    EXPECT_THAT(genericStrings(result.files), ElementsAre("first.txt"));
    EXPECT_THAT(everythingWritten(), ElementsAre("a/b/out/first.txt"));
}

// Two members of 1000 bytes each against caps around their sum, once with
// honest sizes and once with sizes declared as 1 byte: a lying member is
// damaged before any cap is reached, and nothing of it is written.
struct CapCase
{
    const char* name;
    bool lying;
    std::uint64_t cap;
    ExtractStatus status;
    std::vector<std::string> files;
};

void PrintTo(const CapCase& c, std::ostream* os)
{
    *os << c.name;
}

class ZipExtractorCap
    : public ZipExtractorTest
    , public ::testing::WithParamInterface<CapCase>
{
};

// With honest sizes the cap is compared against the declared sum before anything is written; with
// lying sizes the declared sum is only 2 bytes, so the cap never trips and the first member's read
// fails instead.
TEST_P(ZipExtractorCap, CountsEveryInflatedByte)
{
    ZipWriter()
        .add("one.txt", std::string(1000, 'x'))
        .add("two.txt", std::string(1000, 'y'))
        .write(m_archive);
    if (GetParam().lying) {
        // Both members declare 1 byte while their data inflates to 1000 bytes each.
        ZipPatcher(m_archive).declareSize("one.txt", 1).declareSize("two.txt", 1).save();
    }

    ExtractLimits limits;
    limits.maxTotalBytes = GetParam().cap;
    const ExtractResult result = extractArchive(limits);

    EXPECT_EQ(result.status, GetParam().status);
    EXPECT_THAT(genericStrings(result.files), ::testing::ElementsAreArray(GetParam().files));
    std::vector<std::string> expected;
    for (const std::string& file : GetParam().files) {
        expected.push_back("a/b/out/" + file);
    }
    // Exactly the listed files exist, in any order, and nothing else.
    EXPECT_THAT(everythingWritten(), UnorderedElementsAreArray(expected));
}

// 2000 equals 1000 + 1000 and passes; 1999 is one byte under the sum and refuses the whole
// archive, so not even one.txt is written. Lying cases fail to read whatever the cap, even 999,
// below the first member's real size.
const CapCase kCapCases[] = {
    {"HonestAtTheCap", false, 2000, ExtractStatus::Ok, {"one.txt", "two.txt"}},
    {"HonestOneByteOver", false, 1999, ExtractStatus::TooLarge, {}},
    {"LyingAtTheCap", true, 2000, ExtractStatus::ReadFailed, {}},
    {"LyingOneByteOver", true, 1999, ExtractStatus::ReadFailed, {}},
    {"LyingOverWithTheFirst", true, 999, ExtractStatus::ReadFailed, {}},
};

INSTANTIATE_TEST_SUITE_P(Caps, ZipExtractorCap, ::testing::ValuesIn(kCapCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Files that are no archive, or no longer one, fail at the central directory.
struct NotAnArchiveCase
{
    const char* name;
    // MissingFile's function writes nothing, so the archive path does not exist.
    std::function<void(const fs::path&)> make; // writes the file, or not
};

void PrintTo(const NotAnArchiveCase& c, std::ostream* os)
{
    *os << c.name;
}

class ZipExtractorNotAnArchive
    : public ZipExtractorTest
    , public ::testing::WithParamInterface<NotAnArchiveCase>
{
};

TEST_P(ZipExtractorNotAnArchive, FailsWithLibzipsText)
{
    // Puts the non-archive at the archive path, or leaves it absent.
    GetParam().make(m_archive);

    const ExtractResult result = extractArchive();

    EXPECT_EQ(result.status, ExtractStatus::NotAnArchive);
    EXPECT_FALSE(result.error.empty());
    EXPECT_THAT(everythingWritten(), IsEmpty());
}

TEST_P(ZipExtractorNotAnArchive, FailsInMemoryToo)
{
    GetParam().make(m_archive);
    // A missing file is fed as an empty buffer, so the missing and empty cases coincide in memory.
    const std::string bytes = fs::exists(m_archive) ? readBytes(m_archive) : std::string();

    const ExtractResult result = extractZipInMemory(bytes, m_target);

    EXPECT_EQ(result.status, ExtractStatus::NotAnArchive);
    EXPECT_FALSE(result.error.empty());
    EXPECT_THAT(everythingWritten(), IsEmpty());
}

// The end of the central directory is cut off, as by a broken download.
void writeTruncatedArchive(const fs::path& archive)
{
    ZipWriter().addFile("mikan.txt", kWorkText).add("b.txt", "b").write(archive);
    // Cuts the last 30 bytes off a valid two-member archive.
    fs::resize_file(archive, fs::file_size(archive) - 30);
}

const NotAnArchiveCase kNotAnArchiveCases[] = {
    {"HtmlPage",
     [](const fs::path& archive) {
         writeBytes(archive, "<!DOCTYPE html>\r\n<html><body>404 Not Found</body></html>\r\n");
     }},
    {"TruncatedArchive", writeTruncatedArchive},
    {"LocalHeaderOnly",
     [](const fs::path& archive) {
         // A local file header signature followed by zeros, with no central directory after it.
         writeBytes(archive, std::string("PK\x03\x04", 4) + std::string(40, '\0'));
     }},
    {"EmptyFile", [](const fs::path& archive) { writeBytes(archive, ""); }},
    {"MissingFile", [](const fs::path&) {}},
};

INSTANTIATE_TEST_SUITE_P(Files, ZipExtractorNotAnArchive, ::testing::ValuesIn(kNotAnArchiveCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Names as Japanese archivers store them: UTF-8, or Shift_JIS without a
// word about it, whose second bytes may be a backslash.
struct NameCase
{
    const char* name;
    std::string stored;
    std::string written;
};

void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.name;
}

class ZipExtractorNames
    : public ZipExtractorTest
    , public ::testing::WithParamInterface<NameCase>
{
};

TEST_P(ZipExtractorNames, WritesAValidUtf8Name)
{
    // The member is stored under the raw name bytes and must be written under the expected UTF-8
    // name.
    const ExtractResult result = extract(ZipWriter().add(GetParam().stored, "text"));

    ASSERT_EQ(result.status, ExtractStatus::Ok) << result.error;
    EXPECT_THAT(result.refused, IsEmpty());
    EXPECT_THAT(genericStrings(result.files), ElementsAre(GetParam().written));
    EXPECT_THAT(everythingWritten(), ElementsAre("a/b/out/" + GetParam().written));
}

// In the backslash cases the expected names hold no folder, so a backslash byte inside a two-byte
// character is never taken for a separator, while in the folder case a backslash between
// characters is.
const NameCase kNameCases[] = {
    {"Utf8", "蜜柑.txt", "蜜柑.txt"},
    {"ShiftJis", "\x96\xa8\x8a\xb9.txt", "蜜柑.txt"},
    {"ShiftJisSecondByteIsABackslash", "\x95\x5c\x8e\xa6.txt", "表示.txt"},
    {"ShiftJisBackslashAlone", "\x83\x5c.txt", "ソ.txt"},
    {"ShiftJisFolder", "\x8d\xec\x95\x69\\\x96\xa8\x8a\xb9.txt", "作品/蜜柑.txt"},
    {"ShiftJisHalfWidthKatakana", "\xd0\xb6\xdd.txt", "ﾐｶﾝ.txt"},
    {"NeitherUtf8NorShiftJis", "\x80\xff.txt", "\u00c7\u00a0.txt"},
    // Shaped like UTF-8 but not valid, which libzip takes for UTF-8: read as
    // CP437 like any other name that is neither.
    {"OverlongUtf8", "\xc0\x80.txt", "\u2514\u00c7.txt"},
    {"EncodedSurrogate", "\xed\xa0\x80.txt", "\u03c6\u00e1\u00c7.txt"},
    {"PastTheLastCodePoint", "\xf4\x90\x80\x80.txt", "\u2320\u00c9\u00c7\u00c7.txt"},
};

INSTANTIATE_TEST_SUITE_P(Encodings, ZipExtractorNames, ::testing::ValuesIn(kNameCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZipExtractorTest, NamesARefusedShiftJisMemberInUtf8)
{
    // A parent step with a backslash, followed by a name stored in Shift_JIS.
    const ExtractResult result = extract(ZipWriter().add("..\\\x96\xa8\x8a\xb9.txt", "escaped"));

    ASSERT_EQ(result.status, ExtractStatus::Ok) << result.error;
    ASSERT_EQ(result.refused.size(), 1u);
    // The refused name is reported converted to UTF-8, backslash kept as stored.
    EXPECT_EQ(result.refused[0].name, "..\\蜜柑.txt");
    EXPECT_THAT(everythingWritten(), IsEmpty());
}

// Places where the file system will not have the member.
struct WriteFailureCase
{
    const char* name;
    std::string blocker; // a file created in the target before extracting, "" for none
    bool blockerIsFolder;
    std::string member;
};

void PrintTo(const WriteFailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class ZipExtractorWriteFails
    : public ZipExtractorTest
    , public ::testing::WithParamInterface<WriteFailureCase>
{
};

TEST_P(ZipExtractorWriteFails, StopsWithTheSystemsText)
{
    fs::create_directories(m_target);
    // A blocker sitting at the path the member needs, either as a folder or as a file.
    const fs::path blocker = m_target / GetParam().blocker;
    if (GetParam().blockerIsFolder) {
        // A folder with something inside it takes the member's own name.
        fs::create_directories(blocker / "inside");
    } else {
        // A plain file takes the name of the folder the member needs.
        writeBytes(blocker, "in the way");
    }

    const ExtractResult result =
        extract(ZipWriter().add("first.txt", "first").add(GetParam().member, "text").add("last.txt", "last"));

    EXPECT_EQ(result.status, ExtractStatus::WriteFailed);
    // The error names the member that could not be written.
    EXPECT_THAT(result.error, ::testing::HasSubstr(GetParam().member));
    EXPECT_THAT(genericStrings(result.files), ElementsAre("first.txt"));
    // The run stops at the failure, so the member after it is never written.
    EXPECT_FALSE(fs::exists(m_target / "last.txt"));
    // Nothing else, no partial file either.
    std::vector<std::string> expected = {"a/b/out/first.txt"};
    // A file blocker must survive unchanged and be the only other entry; a folder blocker is not
    // counted, since folders are left out of the listing.
    if (!GetParam().blockerIsFolder) {
        EXPECT_EQ(readBytes(blocker), "in the way");
        expected.push_back("a/b/out/" + GetParam().blocker);
    }
    EXPECT_THAT(everythingWritten(), UnorderedElementsAreArray(expected));
}

// A file "sub" where the member needs a folder sub, and a non-empty folder "a.txt" where the
// member's file goes.
const WriteFailureCase kWriteFailureCases[] = {
    {"FileWhereAFolderGoes", "sub", false, "sub/a.txt"},
    {"FolderWhereTheFileGoes", "a.txt", true, "a.txt"},
};

INSTANTIATE_TEST_SUITE_P(Targets, ZipExtractorWriteFails, ::testing::ValuesIn(kWriteFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A target below a file cannot be created, even by root.
TEST_F(ZipExtractorTest, ATargetThatCannotBeCreatedFailsToWrite)
{
    // A file named "a" takes the place of the target's first parent folder, so the target cannot
    // be created.
    writeBytes(m_temp.path() / "a", "a file, not a folder");

    const ExtractResult result = extract(ZipWriter().add("a.txt", "a"));

    EXPECT_EQ(result.status, ExtractStatus::WriteFailed);
    EXPECT_FALSE(result.error.empty());
    // The failure comes before any member, so no file is reported.
    EXPECT_THAT(result.files, IsEmpty());
}

} // namespace
