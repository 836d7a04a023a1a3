// ZIP extraction from arbitrary archives. The target folder lies alone in a
// parent folder, and holds two links planted beforehand, one to a folder and
// one to a file outside it. Whatever the archive says, nothing may appear
// beside the target, nothing outside may change through the links, no link
// may be created, and every name written must be valid UTF-8. Every file
// written holds exactly what an entry of the central directory declares, as
// libzip reads it: its size and CRC. The same bytes extracted from memory,
// into a target taken for empty, end the same way, file for file.

#include "FuzzCheck.h"
#include "FuzzTempFolder.h"
#include "base/Utf8.h"
#include "net/ZipExtractor.h"

#include <zip.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <libdeflate.h>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

using namespace yomikura;
namespace fs = std::filesystem;

namespace {

// Small enough that a bomb costs little, big enough for real members.
constexpr ExtractLimits kLimits{256 * 1024, 64};

constexpr std::string_view kOutsideText = "outside";
constexpr std::string_view kPartialPrefix = ".unpacking-";

// base/input.zip, base/outside/file, base/parent/target; made once per
// process, the target emptied after every input.
class Layout
{
public:
    Layout()
        : m_base("yomikura-fuzz-zip-")
    {
        fs::create_directories(outside());
        std::ofstream(outsideFile(), std::ios::binary) << kOutsideText;
        fs::create_directories(parent());
    }
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;

    fs::path archive() const { return base() / "input.zip"; }
    fs::path outside() const { return base() / "outside"; }
    fs::path outsideFile() const { return outside() / "file"; }
    fs::path parent() const { return base() / "parent"; }
    fs::path target() const { return parent() / "target"; }
    const fs::path& base() const { return m_base.path(); }

    void prepare(const std::uint8_t* data, std::size_t size) const
    {
        std::ofstream out(archive(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        out.close();
        FUZZ_CHECK(out.good());
        plantLinks();
    }

    void plantLinks() const
    {
        fs::create_directory(target());
        fs::create_directory_symlink(outside(), target() / "link");
        fs::create_symlink(outsideFile(), target() / "linkfile");
    }

    void clear() const { fs::remove_all(target()); }

private:
    FuzzTempFolder m_base;
};

std::set<std::string> namesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

std::string readAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void checkOutsideUntouched(const Layout& layout)
{
    FUZZ_CHECK(namesIn(layout.base()) == (std::set<std::string>{"input.zip", "outside", "parent"}));
    FUZZ_CHECK(namesIn(layout.parent()) == std::set<std::string>{"target"});
    FUZZ_CHECK(namesIn(layout.outside()) == std::set<std::string>{"file"});
    FUZZ_CHECK(fs::is_regular_file(fs::symlink_status(layout.outsideFile())));
    FUZZ_CHECK(readAll(layout.outsideFile()) == kOutsideText);
}

// A planted link stays the link it was, or the file that replaced it.
void checkPlantedLink(const fs::path& link, const fs::path& pointsTo, const std::set<fs::path>& written)
{
    const fs::file_status status = fs::symlink_status(link);
    if (fs::is_symlink(status)) {
        FUZZ_CHECK(fs::read_symlink(link) == pointsTo);
        return;
    }
    FUZZ_CHECK(fs::is_regular_file(status));
    FUZZ_CHECK(written.count(link.filename()) == 1);
}

void checkTarget(const Layout& layout, const ExtractResult& result)
{
    const fs::path target = layout.target();
    const std::set<fs::path> written(result.files.begin(), result.files.end());
    checkPlantedLink(target / "link", layout.outside(), written);
    checkPlantedLink(target / "linkfile", layout.outsideFile(), written);

    for (auto it = fs::recursive_directory_iterator(target); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path relative = it->path().lexically_relative(target);
        const std::string name = it->path().filename().string();
        FUZZ_CHECK(utf8::isValid(name));
        if (relative == "link" || relative == "linkfile")
            continue;
        FUZZ_CHECK(!it->is_symlink());
        // A passing name is gone once its member is written or has failed.
        if (name.starts_with(kPartialPrefix))
            FUZZ_CHECK(written.count(relative) == 1);
    }
    for (const fs::path& file : result.files) {
        FUZZ_CHECK(!file.is_absolute());
        FUZZ_CHECK(fs::is_regular_file(fs::symlink_status(target / file)));
        FUZZ_CHECK(utf8::isValid(file.string()));
        for (const fs::path& part : file)
            FUZZ_CHECK(part != ".." && part != ".");
    }
    for (const RefusedMember& refused : result.refused) {
        FUZZ_CHECK(utf8::isValid(refused.name));
        FUZZ_CHECK(!refused.reason.empty());
    }
    if (!result.ok())
        FUZZ_CHECK(!result.error.empty());
}

// Every file below the target with its bytes, links as their targets.
std::map<fs::path, std::string> contentsBelow(const fs::path& target)
{
    std::map<fs::path, std::string> contents;
    for (const auto& entry : fs::recursive_directory_iterator(target)) {
        const fs::path relative = entry.path().lexically_relative(target);
        if (entry.is_symlink())
            contents[relative] = "-> " + fs::read_symlink(entry.path()).string();
        else if (entry.is_regular_file())
            contents[relative] = readAll(entry.path());
        else
            contents[relative] = "folder";
    }
    return contents;
}

using SizeAndCrc = std::pair<std::uint64_t, std::uint32_t>;

struct ZipDiscard
{
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

// The size and CRC of every entry of the central directory.
std::set<SizeAndCrc> declaredEntries(std::span<const char> bytes)
{
    std::set<SizeAndCrc> entries;
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, nullptr);
    if (source == nullptr)
        return entries;
    const std::unique_ptr<zip_t, ZipDiscard> archive(zip_open_from_source(source, ZIP_RDONLY, nullptr));
    if (!archive) {
        zip_source_free(source);
        return entries;
    }
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        zip_stat_t stat;
        constexpr zip_uint64_t kNeeded = ZIP_STAT_SIZE | ZIP_STAT_CRC;
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(index), 0, &stat) == 0 &&
            (stat.valid & kNeeded) == kNeeded)
            entries.emplace(stat.size, stat.crc);
    }
    return entries;
}

// A file that no entry declares was made from a damaged member.
void checkWrittenAsDeclared(const std::map<fs::path, std::string>& contents, const ExtractResult& result,
                            const std::set<SizeAndCrc>& declared)
{
    for (const fs::path& file : result.files) {
        const auto found = contents.find(file);
        FUZZ_CHECK(found != contents.end());
        const std::string& bytes = found->second;
        const auto crc = static_cast<std::uint32_t>(libdeflate_crc32(0, bytes.data(), bytes.size()));
        FUZZ_CHECK(declared.count({bytes.size(), crc}) == 1);
    }
}

void checkSameEnd(const ExtractResult& fromFile, const ExtractResult& fromMemory)
{
    FUZZ_CHECK(fromMemory.status == fromFile.status);
    FUZZ_CHECK(fromMemory.files == fromFile.files);
    FUZZ_CHECK(fromMemory.refused.size() == fromFile.refused.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const Layout layout;
    layout.prepare(data, size);
    const ExtractResult fromFile = extractZip(layout.archive(), layout.target(), kLimits);
    checkOutsideUntouched(layout);
    checkTarget(layout, fromFile);
    const std::map<fs::path, std::string> written = contentsBelow(layout.target());
    const std::span<const char> bytes(reinterpret_cast<const char*>(data), size);
    checkWrittenAsDeclared(written, fromFile, declaredEntries(bytes));
    layout.clear();

    layout.plantLinks();
    const ExtractResult fromMemory =
        extractZipInMemory(bytes, layout.target(), TargetFolder::Emptied, kLimits);
    checkOutsideUntouched(layout);
    checkTarget(layout, fromMemory);
    checkSameEnd(fromFile, fromMemory);
    FUZZ_CHECK(contentsBelow(layout.target()) == written);
    layout.clear();
    return 0;
}
