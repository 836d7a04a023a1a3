// ZIP extraction from arbitrary archives. The target folder lies alone in a
// parent folder, and holds two links planted beforehand, one to a folder and
// one to a file outside it. Whatever the archive says, nothing may appear
// beside the target, nothing outside may change through the links, no link
// may be created, and every name written must be valid UTF-8. The same bytes
// extracted from memory, into a target taken for empty, end the same way,
// file for file.

#include "FuzzCheck.h"
#include "FuzzTempFolder.h"
#include "grid/Utf8.h"
#include "net/ZipExtractor.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <span>
#include <string>
#include <system_error>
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
    layout.clear();

    layout.plantLinks();
    const std::span<const char> bytes(reinterpret_cast<const char*>(data), size);
    const ExtractResult fromMemory =
        extractZipInMemory(bytes, layout.target(), TargetFolder::Emptied, kLimits);
    checkOutsideUntouched(layout);
    checkTarget(layout, fromMemory);
    checkSameEnd(fromFile, fromMemory);
    FUZZ_CHECK(contentsBelow(layout.target()) == written);
    layout.clear();
    return 0;
}
