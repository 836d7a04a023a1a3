/*
 * Checks that revisedWorkRows lists a catalogue row only when its archive address differs from the
 * one recorded, or when the recorded text is gone, no longer a regular file, or holds other bytes.
 * Each case records one work from a freshly written text, with its size, modification time and
 * SHA-256 as they stand before the change. A Revision then alters the catalogue row or the file on
 * disk. Only after that are the grid and the LibrarySnapshot built, so the snapshot sees the
 * altered state. A last test pins down how TextFingerprint treats a plain file and a symbolic
 * link.
 */
#include "library/RevisedWorks.h"

#include "../catalogue/TempFolder.h"
#include "CatalogueRows.h"
#include "library/LibraryRecord.h"
#include "library/LibraryTexts.h"
#include "library/TextFingerprint.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace yomikura;

namespace {

namespace fs = std::filesystem;

// The unchanged catalogue row: number, author, title, no subtitle, archive address and update
// date. The recorded work copies every field, so an untouched row matches it exactly.
const CatalogueRow kWork{"000100", "作者", "作品", {}, "https://e.test/100_txt_1.zip", "2020-01-01"};

// One parameter of the suite. The name doubles as the gtest case name through the lambda passed to
// INSTANTIATE_TEST_SUITE_P.
struct Revision
{
    const char* name;
    // Changes the catalogue row or the stored text after the text was recorded.
    std::function<void(CatalogueRow& row, const fs::path& text)> change;
    // Whether revisedWorkRows is expected to report the changed row, at index 2, or to report
    // nothing.
    bool listed;
};

// Lets gtest print a case by its name rather than as raw bytes, since the struct holds a
// std::function.
void PrintTo(const Revision& r, std::ostream* os)
{
    *os << r.name;
}

// Moves the modification time an hour forward so the file stamp no longer matches while the bytes
// stay the same. The hour is well past any file system's timestamp resolution.
void moveTime(const fs::path& text)
{
    fs::last_write_time(text, fs::last_write_time(text) + std::chrono::hours(1));
}

class RevisedWorkRows : public testing::TestWithParam<Revision>
{
protected:
    fs::path library() const { return m_folder.path() / "青空文庫"; }

private:
    TempFolder m_folder;
};

TEST_P(RevisedWorkRows, ListsNewArchivesAndMissingOrAlteredTexts)
{
    const fs::path text = library() / "作者" / "作品.txt";
    writeText(text, "元の本文です");
    const auto stamp = fileStamp(text);
    ASSERT_TRUE(stamp);
    // Mirrors the untouched state: path is relative to library(), and size, modifiedNs and sha256
    // come from the file just written.
    const std::vector<RecordedWork> works = {{.no = kWork.no,
                                              .author = kWork.author,
                                              .title = kWork.title,
                                              .subtitle = {},
                                              .archive = kWork.url,
                                              .updated = kWork.updated,
                                              .path = "作者/作品.txt",
                                              .size = stamp->size,
                                              .modifiedNs = stamp->modifiedNs,
                                              .sha256 = sha256Hex(text),
                                              .storedAt = "t"}};
    CatalogueRow row = kWork;
    // Applied after the stamp and hash are taken, so the record always describes the original
    // text.
    GetParam().change(row, text);
    // Has no recorded work. Since every case expects either {2} or nothing, this row is never
    // reported.
    const CatalogueRow unrelated{"000200", "作者", "別", {}, "u", "d"};
    const StringGrid catalogue = gridOf({unrelated, row});
    const LibrarySnapshot snapshot(library(), works, libraryTexts(library()));
    EXPECT_EQ(revisedWorkRows(catalogue, snapshot),
              GetParam().listed ? std::vector<int>{2} : std::vector<int>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RevisedWorkRows,
    testing::Values(
        Revision{"Unchanged", [](CatalogueRow&, const fs::path&) {}, false},
        Revision{"TouchedButTheSameBytes", [](CatalogueRow&, const fs::path& t) { moveTime(t); }, false},
        Revision{"NewArchive",
                 [](CatalogueRow& r, const fs::path&) { r.url = "https://e.test/100_ruby_2.zip"; }, true},
        Revision{"OnlyTheDateMovedForAKnownArchive",
                 [](CatalogueRow& r, const fs::path&) { r.updated = "2024-01-01"; }, false},
        Revision{"TextGone", [](CatalogueRow&, const fs::path& t) { fs::remove(t); }, true},
        Revision{"TextShortened", [](CatalogueRow&, const fs::path& t) { writeText(t, "短い"); }, true},
        Revision{"SameSizeOtherBytes",
                 [](CatalogueRow&, const fs::path& t) {
                     // Both texts are six three-byte characters, so the size still matches and
                     // only the hash can show the change.
                     writeText(t, "別の本文です");
                     // Without this the rewrite could land within the same timestamp and leave the
                     // whole stamp unchanged.
                     moveTime(t);
                 },
                 true},
        Revision{"ReplacedByAFolder",
                 [](CatalogueRow&, const fs::path& t) {
                     // The folder takes the text's exact path, so the path exists but is no longer
                     // a regular file.
                     fs::remove(t);
                     fs::create_directory(t);
                 },
                 true}),
    [](const testing::TestParamInfo<Revision>& info) { return std::string(info.param.name); });

TEST(TextFingerprint, Sha256OfKnownBytesAndNothingForALink)
{
    const TempFolder folder;
    const fs::path file = folder.write("abc.txt", "abc");
    EXPECT_EQ(sha256Hex(file), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // For a link, sha256Hex gives an empty string and fileStamp gives no value, so a link in the
    // text's place never matches a record.
    fs::create_symlink(file, folder.path() / "link.txt");
    EXPECT_EQ(sha256Hex(folder.path() / "link.txt"), "");
    EXPECT_FALSE(fileStamp(folder.path() / "link.txt"));
    // The size counts bytes: "abc" gives 3.
    EXPECT_EQ(fileStamp(file)->size, 3);
}

} // namespace
