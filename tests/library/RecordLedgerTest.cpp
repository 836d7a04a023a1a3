/*
 * Tests RecordLedger, which a store run uses to place texts and record them. For each work,
 * planFiling answers with a FilingPlan giving the relative path and whether a revised recorded
 * text should be replaced. The run writes the text, reports it with textFiled, and only runFlushed
 * commits the rows to the LibraryRecord. The cases cover new works, editions or names that end up
 * at the same path, unchanged and revised recorded works, unrecorded texts already in place,
 * non-files in the way, and a flush the database refuses.
 */
#include "library/RecordLedger.h"

#include "../catalogue/TempFolder.h"
#include "CatalogueRows.h"
#include "library/LibraryRecord.h"
#include "library/SafeName.h"
#include "library/SqliteDatabase.h"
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

// The usual path of a row, as the store run hands it to the ledger.
fs::path usualOf(const CatalogueRow& row)
{
    // Builds the path from the same safe-name functions the ledger's paths are measured against. A
    // subtitle adds a title folder.
    const fs::path author = safeFolderName(row.author);
    if (row.subtitle.empty())
        return author / safeFileName(row.title);
    return author / safeFolderName(row.title) / safeFileName(row.subtitle);
}

class RecordLedgerTest : public testing::Test
{
protected:
    fs::path library() const { return m_folder.path() / "青空文庫"; }

    // What a store run does for one work: ask, file the text unless a text
    // is there already, and tell. Returns the plan.
    FilingPlan store(RecordLedger& ledger, const CatalogueRow& row, std::string_view text)
    {
        const MarkedWork work = markedWork(row);
        const FilingPlan plan = ledger.planFiling(work, usualOf(row));
        const fs::path file = library() / plan.relativePath;
        // An existing text is left alone unless the plan asks to replace it. That is how an
        // unchanged or adopted text keeps its old content.
        if (plan.replaceRevised || !fs::exists(file))
            writeText(file, text);
        // textFiled is called even when nothing was written, so the ledger records the text that
        // is already there.
        ledger.textFiled(work, plan.relativePath);
        return plan;
    }

    // Stores the works in one run, committed at its end.
    void storeRun(const std::vector<std::pair<CatalogueRow, std::string>>& works)
    {
        // Each run gets its own record and ledger, as separate program runs would.
        LibraryRecord record(library());
        RecordLedger ledger(record);
        for (const auto& [row, text] : works)
            store(ledger, row, text);
        ledger.runFlushed();
    }

    // A new connection on each call, so only rows that were committed are visible.
    std::vector<RecordedWork> recorded() const { return LibraryRecord(library()).works(); }

private:
    TempFolder m_folder;
};

// Both constants share author and title but differ in No, archive and date, so both have the same
// usual path.
const CatalogueRow kJo{"044620", "岸田国士", "序", {}, "https://e.test/44620_txt_1.zip", "2020-01-01"};
const CatalogueRow kOtherJo{"044700", "岸田国士", "序", {}, "https://e.test/44700_txt_1.zip", "2021-01-01"};

TEST_F(RecordLedgerTest, ANewWorkGoesToItsUsualPathAndIsRecordedOnlyAtTheFlush)
{
    LibraryRecord record(library());
    RecordLedger ledger(record);
    const FilingPlan plan = store(ledger, kJo, "本文");
    EXPECT_EQ(plan.relativePath, fs::path("岸田国士/序.txt"));
    EXPECT_FALSE(plan.replaceRevised);
    // Not yet flushed: a kill now leaves a text with no row.
    EXPECT_TRUE(recorded().empty());

    ledger.runFlushed();
    const std::vector<RecordedWork> works = recorded();
    ASSERT_EQ(works.size(), 1u);
    EXPECT_EQ(works[0].no, kJo.no);
    EXPECT_EQ(works[0].author, kJo.author);
    EXPECT_EQ(works[0].archive, kJo.url);
    EXPECT_EQ(works[0].updated, kJo.updated);
    EXPECT_EQ(works[0].path, "岸田国士/序.txt");
    // The size is in bytes: the two kanji of 本文 take 3 UTF-8 bytes each.
    EXPECT_EQ(works[0].size, 6);
    EXPECT_EQ(works[0].sha256, sha256Hex(library() / "岸田国士/序.txt"));
}

TEST_F(RecordLedgerTest, TwoEditionsOfOneTitleAreBothKept)
{
    storeRun({{kJo, "新字新仮名"}});
    storeRun({{kOtherJo, "旧字旧仮名"}});
    EXPECT_EQ(readText(library() / "岸田国士/序.txt"), "新字新仮名");
    // The later edition gets its No in full-width brackets before .txt, and the first edition
    // keeps the plain name.
    EXPECT_EQ(readText(library() / "岸田国士/序（044700）.txt"), "旧字旧仮名");
    const std::vector<RecordedWork> works = recorded();
    ASSERT_EQ(works.size(), 2u);
    EXPECT_EQ(works[1].path, "岸田国士/序（044700）.txt");
    EXPECT_EQ(works[1].no, "044700");
}

TEST_F(RecordLedgerTest, TwoEditionsInOneRunAreBothKept)
{
    // In one run nothing is committed between the two, so the plan must also account for paths
    // already handed out in the same run.
    storeRun({{kJo, "新字新仮名"}, {kOtherJo, "旧字旧仮名"}});
    EXPECT_EQ(readText(library() / "岸田国士/序.txt"), "新字新仮名");
    EXPECT_EQ(readText(library() / "岸田国士/序（044700）.txt"), "旧字旧仮名");
}

// Two rows whose usual names collide on disk, and the path expected for the second.
struct SameName
{
    const char* name;
    CatalogueRow first;
    CatalogueRow second;
    std::string secondPath;
};

void PrintTo(const SameName& s, std::ostream* os)
{
    *os << s.name;
}

class NamesEqualOnDisk
    : public RecordLedgerTest
    , public testing::WithParamInterface<SameName>
{
};

TEST_P(NamesEqualOnDisk, AreToldApartByTheSecondWorksNo)
{
    const SameName s = GetParam();
    storeRun({{s.first, "一つ目"}});
    storeRun({{s.second, "二つ目"}});
    const std::vector<RecordedWork> works = recorded();
    ASSERT_EQ(works.size(), 2u);
    // The order of works() is not relied on here, so the second row is picked by its No.
    const RecordedWork& second = works[0].no == s.second.no ? works[0] : works[1];
    EXPECT_EQ(second.path, s.secondPath);
    EXPECT_EQ(readText(library() / second.path), "二つ目");
    EXPECT_EQ(readText(library() / usualOf(s.first)), "一つ目");
    // The bracketed No must still fit the length limit for one path component.
    EXPECT_LE(fs::path(second.path).filename().string().size(), kMaxComponentBytes);
}

std::string longName(std::string_view tail)
{
    // 90 kanji take 270 bytes before the tail. Both names are cut at 255 bytes, lose their
    // differing last character and end up equal.
    std::string name;
    for (int i = 0; i < 90; ++i)
        name += "長";
    return name + std::string(tail);
}

// The first keeps 83 kanji of 3 bytes to fit 255 with ".txt"; the alternative
// keeps its whole No and brackets, so fewer of them.
std::string longAlternative()
{
    // 83 × 3 + 4 = 253 fits and 84 × 3 + 4 = 256 does not. The brackets (3 bytes each) plus six
    // digits and ".txt" take 16 bytes, so 79 × 3 + 16 = 253 fits and 80 would give 256.
    std::string name = "作者/";
    for (int i = 0; i < 79; ++i)
        name += "長";
    return name + "（000002）.txt";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NamesEqualOnDisk,
    testing::Values(
        SameName{"FullWidthQuestionMark",
                 {"000001", "作者", "誰が?"},
                 {"000002", "作者", "誰が？"},
                 "作者/誰が？（000002）.txt"},
        SameName{"Slash", {"000001", "作者", "A/B"}, {"000002", "作者", "A／B"}, "作者/A／B（000002）.txt"},
        SameName{"SubtitlesInOneTitleFolder",
                 {"000001", "作者", "作品", "上"},
                 {"000002", "作者", "作品", "上"},
                 "作者/作品/上（000002）.txt"},
        SameName{"EqualAfterThe255ByteCut",
                 {"000001", "作者", longName("一")},
                 {"000002", "作者", longName("二")},
                 longAlternative()}),
    [](const testing::TestParamInfo<SameName>& info) { return std::string(info.param.name); });

TEST_F(RecordLedgerTest, AnUnchangedRecordedWorkIsFoundStoredAndItsRowKept)
{
    storeRun({{kJo, "本文"}});
    const std::vector<RecordedWork> before = recorded();
    LibraryRecord record(library());
    RecordLedger ledger(record);
    // The same row again with a different text. The recorded text is unchanged, so it is neither
    // rewritten nor re-recorded, and the row stays equal in every field.
    const FilingPlan plan = store(ledger, kJo, "新しい本文");
    ledger.runFlushed();
    EXPECT_EQ(plan.relativePath, fs::path("岸田国士/序.txt"));
    EXPECT_FALSE(plan.replaceRevised);
    EXPECT_EQ(readText(library() / "岸田国士/序.txt"), "本文");
    EXPECT_EQ(recorded(), before);
}

struct Revision
{
    const char* name;
    // Applied between the two runs, to the row or to the recorded text.
    std::function<void(CatalogueRow& row, const fs::path& text)> change;
};

void PrintTo(const Revision& r, std::ostream* os)
{
    *os << r.name;
}

class RevisedRecordedWork
    : public RecordLedgerTest
    , public testing::WithParamInterface<Revision>
{
};

TEST_P(RevisedRecordedWork, IsPlannedToReplaceItsRecordedText)
{
    CatalogueRow row = kJo;
    // The subtitle puts the text inside a title folder, so replacing it keeps the same nested
    // path.
    row.subtitle = "上";
    storeRun({{row, "古い本文"}});
    GetParam().change(row, library() / usualOf(row));
    LibraryRecord record(library());
    RecordLedger ledger(record);
    const FilingPlan plan = store(ledger, row, "新しい本文");
    ledger.runFlushed();
    EXPECT_EQ(plan.relativePath, usualOf(row));
    // A new archive, a missing text or an altered one each make the plan replace the recorded text
    // in place rather than file it elsewhere.
    EXPECT_TRUE(plan.replaceRevised);
    const std::vector<RecordedWork> works = recorded();
    ASSERT_EQ(works.size(), 1u);
    EXPECT_EQ(works[0].archive, row.url);
    // The row now carries the new archive and the digest of the text just written.
    EXPECT_EQ(works[0].sha256, sha256Hex(library() / usualOf(row)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RevisedRecordedWork,
    testing::Values(Revision{"NewArchive",
                             [](CatalogueRow& r, const fs::path&) {
                                 r.url = "https://e.test/44620_ruby_2.zip";
                             }},
                    Revision{"TextGone", [](CatalogueRow&, const fs::path& t) { fs::remove(t); }},
                    Revision{"TextAltered",
                             [](CatalogueRow&, const fs::path& t) {
                                 writeText(t, "書き換えた");
                                 // The modification time is moved an hour on so it no longer
                                 // matches the recorded one, even if the rewrite lands in the same
                                 // clock tick.
                                 fs::last_write_time(t, fs::last_write_time(t) + std::chrono::hours(1));
                             }}),
    [](const testing::TestParamInfo<Revision>& info) { return std::string(info.param.name); });

TEST_F(RecordLedgerTest, AnUnrecordedTextAtTheUsualPathIsTheWorksOwnAndAdopted)
{
    writeText(library() / "岸田国士/序.txt", "前からの本文");
    LibraryRecord record(library());
    RecordLedger ledger(record);
    const FilingPlan plan = store(ledger, kJo, "新しい本文");
    ledger.runFlushed();
    EXPECT_EQ(plan.relativePath, fs::path("岸田国士/序.txt"));
    EXPECT_FALSE(plan.replaceRevised);
    // The existing text is kept and recorded as the work's own. Its archive stays empty because
    // where it came from is unknown.
    EXPECT_EQ(readText(library() / "岸田国士/序.txt"), "前からの本文");
    const std::vector<RecordedWork> works = recorded();
    ASSERT_EQ(works.size(), 1u);
    EXPECT_EQ(works[0].archive, "");
}

TEST_F(RecordLedgerTest, SomethingElseThanATextAtTheUsualPathSendsTheWorkAside)
{
    fs::create_directories(library() / "岸田国士/序.txt");
    storeRun({{kJo, "本文"}});
    // A folder at the usual path makes the work go aside, to the name carrying its own No.
    EXPECT_EQ(readText(library() / "岸田国士/序（044620）.txt"), "本文");
}

TEST_F(RecordLedgerTest, AnUnreadableRecordLosesTheRowsNotTheRun)
{
    LibraryRecord record(library());
    RecordLedger ledger(record);
    store(ledger, kJo, "本文");
    {
        SqliteDatabase database(library() / LibraryRecord::kFileName);
        // The trigger is added after the text is filed and before the flush, so only the commit
        // fails.
        database.execute(
            "CREATE TRIGGER refuse BEFORE INSERT ON works BEGIN SELECT RAISE(ABORT, 'full'); END");
    }
    // runFlushed absorbs the failure. The filed text stays on disk and no rows are recorded.
    EXPECT_NO_THROW(ledger.runFlushed());
    EXPECT_TRUE(recorded().empty());
    EXPECT_EQ(readText(library() / "岸田国士/序.txt"), "本文");
}

} // namespace
