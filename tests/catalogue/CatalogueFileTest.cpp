/*
 * Tests catalogueFilePath and catalogueFileInfo, which report whether the catalogue file beside
 * the program exists and when it was last changed, as a LocalDateTime in the process's time zone.
 * Files are made in a TempFolder, and their modification times are set through the standard file
 * clock or through utimensat. ScopedTimeZone sets the zone only for the reading, so the expected
 * local fields are fixed whatever zone the machine uses. The PrintTo overloads let gtest print
 * failing values readably.
 */
#include "catalogue/CatalogueFile.h"

#include "ScopedTimeZone.h"
#include "TempFolder.h"
#include "catalogue/CatalogueColumns.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>

using namespace yomikura;

// Shows a failed comparison readably.
void PrintTo(const LocalDateTime& t, std::ostream* out)
{
    *out << t.year << '-' << t.month << '-' << t.day << ' ' << t.hour << ':' << t.minute << ':' << t.second;
}

namespace {

// file_clock::from_sys turns the UTC time into the clock type that last_write_time takes.
void setModified(const std::filesystem::path& file, std::chrono::sys_seconds utc)
{
    std::filesystem::last_write_time(file, std::chrono::file_clock::from_sys(utc));
}

TEST(CatalogueFile, PathIsTheFileBesideTheProgram)
{
    EXPECT_EQ(catalogueFilePath("/opt/yomikura"),
              std::filesystem::path("/opt/yomikura/list_person_all_extended_utf8.csv"));
}

TEST(CatalogueFile, MissingFileDoesNotExist)
{
    TempFolder folder;
    const CatalogueFileInfo info = catalogueFileInfo(folder.path());
    EXPECT_FALSE(info.exists);
    EXPECT_FALSE(info.modified);
}

TEST(CatalogueFile, FolderOfThatNameDoesNotCount)
{
    TempFolder folder;
    // A directory with the catalogue's name is not a catalogue file.
    std::filesystem::create_directory(folder.path() / kCatalogueFileName);
    EXPECT_FALSE(catalogueFileInfo(folder.path()).exists);
}

TEST(CatalogueFile, LinkIsFollowedToItsTarget)
{
    TempFolder folder;
    std::filesystem::create_directory(folder.path() / "program");
    const auto target = folder.write("real.csv", "header\r\n");
    setModified(target, std::chrono::sys_days{std::chrono::year{2023} / 7 / 14} + std::chrono::hours{12});
    // The link is named like the catalogue, and the existence and time checked below come from its
    // target.
    std::filesystem::create_symlink(target, folder.path() / "program" / kCatalogueFileName);

    // The zone is set after the time is written; it only changes how the stored time is read.
    const ScopedTimeZone utc("UTC0");
    const CatalogueFileInfo info = catalogueFileInfo(folder.path() / "program");
    EXPECT_TRUE(info.exists);
    ASSERT_TRUE(info.modified);
    EXPECT_EQ(*info.modified, (LocalDateTime{2023, 7, 14, 12, 0, 0}));
}

TEST(CatalogueFile, DanglingLinkDoesNotExist)
{
    TempFolder folder;
    std::filesystem::create_symlink(folder.path() / "gone.csv", folder.path() / kCatalogueFileName);
    EXPECT_FALSE(catalogueFileInfo(folder.path()).exists);
}

struct LocalTimeCase
{
    const char* zone;
    LocalDateTime expected;
};

void PrintTo(const LocalTimeCase& c, std::ostream* os)
{
    *os << c.zone;
}

class CatalogueFileLocalTime : public ::testing::TestWithParam<LocalTimeCase>
{
};

TEST_P(CatalogueFileLocalTime, ModificationTimeIsLocalTime)
{
    TempFolder folder;
    const auto file = folder.write(std::string(kCatalogueFileName), "header\r\n");
    using namespace std::chrono;
    // 2024-03-05 15:04:05.750 UTC; the fraction is dropped, not rounded.
    setModified(file, sys_days{year{2024} / 3 / 5} + hours{15} + minutes{4} + seconds{5});
    // Added in a second step because the sys_seconds that setModified takes cannot carry a
    // fraction.
    std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + milliseconds{750});

    const ScopedTimeZone zone(GetParam().zone);
    const CatalogueFileInfo info = catalogueFileInfo(folder.path());
    EXPECT_TRUE(info.exists);
    ASSERT_TRUE(info.modified);
    EXPECT_EQ(*info.modified, GetParam().expected);
}

// These are POSIX TZ strings. JST-9 is nine hours ahead, so 15:04 on the 5th reads as 00:04 on the
// 6th; EST5 is five hours behind, so it reads as 10:04. Each case is named after the first three
// letters of its zone.
INSTANTIATE_TEST_SUITE_P(Zones, CatalogueFileLocalTime,
                         ::testing::Values(LocalTimeCase{"UTC0", {2024, 3, 5, 15, 4, 5}},
                                           LocalTimeCase{"JST-9", {2024, 3, 6, 0, 4, 5}},
                                           LocalTimeCase{"EST5", {2024, 3, 5, 10, 4, 5}}),
                         [](const auto& info) { return std::string(info.param.zone).substr(0, 3); });

// The standard file clock cannot hold a time after 2262; the time is still
// read, to the second.
TEST(CatalogueFile, ATimeAfter2262IsStillRead)
{
    const ScopedTimeZone utc("UTC0");
    TempFolder folder;
    const auto file = folder.write(std::string(kCatalogueFileName), "x");
    // UTIME_OMIT leaves the access time as it is; only the modification time is set, in whole
    // seconds since the epoch.
    const timespec times[2] = {{0, UTIME_OMIT}, {10'413'792'000 + 3'723, 0}}; // 2300-01-01 01:02:03 UTC
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    const CatalogueFileInfo info = catalogueFileInfo(folder.path());
    ASSERT_TRUE(info.exists);
    ASSERT_TRUE(info.modified.has_value());
    EXPECT_EQ(*info.modified, (LocalDateTime{2300, 1, 1, 1, 2, 3}));
}

} // namespace
