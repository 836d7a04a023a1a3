#pragma once

#include "../catalogue/TempFolder.h"
#include "../support/ZipWriter.h"
#include "FakeTransport.h"
#include "library/StoreOutcome.h"
#include "library/WorkFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace yomikura {

// Names an outcome in a failed comparison, where it is looked up.
inline void PrintTo(StoreOutcome outcome, std::ostream* os)
{
    *os << outcomeName(outcome);
}

} // namespace yomikura

// A program folder with its library and hidden work folder, a fake server,
// and helpers to make archives and look at what lies on disk afterwards.
class LibraryFixture : public testing::Test
{
public:
    using Members = std::vector<std::pair<std::string, std::string>>;

protected:
    LibraryFixture()
        : m_folders(m_program.path())
    {
        m_folders.createHidden();
    }

    const yomikura::WorkFolder& folders() const { return m_folders; }
    std::filesystem::path program() const { return m_program.path(); }
    std::filesystem::path library() const { return m_folders.libraryFolder(); }
    std::filesystem::path workFolder() const { return m_folders.path(); }

    // The bytes of a ZIP archive holding these members; a name ending in "/"
    // is a folder entry.
    std::string zipOf(const Members& members) const
    {
        ZipWriter writer;
        for (const auto& [name, bytes] : members) {
            if (!name.empty() && name.back() == '/')
                writer.addFolder(name);
            else
                writer.add(name, bytes);
        }
        const std::filesystem::path file = m_program.path() / "made.zip";
        writer.write(file);
        std::string archive = contents(file);
        std::filesystem::remove(file);
        return archive;
    }

    static std::string contents(const std::filesystem::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // A real work's text: Shift_JIS with CR LF, as the library serves it.
    static const std::string& mikan()
    {
        static const std::string text =
            contents(std::filesystem::path(YOMIKURA_FIXTURES) / "works/mikan_sjis.txt");
        return text;
    }

    // Every entry left in the work folder, files and folders, relative to it.
    std::vector<std::string> leftInWorkFolder() const
    {
        std::vector<std::string> entries;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(workFolder()))
            entries.push_back(std::filesystem::relative(entry.path(), workFolder()).string());
        return entries;
    }

    // Every file below the program folder outside the library, the test's
    // own scratch excepted: nothing the run writes may land there.
    std::vector<std::string> filesOutsideLibrary() const
    {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(program())) {
            const std::filesystem::path relative = std::filesystem::relative(entry.path(), library());
            if (!relative.empty() && *relative.begin() == "..")
                files.push_back(entry.path().string());
        }
        return files;
    }

    FakeTransport transport;

private:
    TempFolder m_program;
    yomikura::WorkFolder m_folders;
};
