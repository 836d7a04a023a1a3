/*
 * Writes byte strings to temporary files and checks that CsvLineReader cuts them into lines,
 * reading each case with a range of chunk sizes. The other tests cover editing a returned line in
 * place, the reported file size, and the errors for a missing file and for a folder.
 */
#include "catalogue/CsvLineReader.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

using namespace yomikura;

namespace {

struct LineCase
{
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.name;
}

const std::string kBom = "\xEF\xBB\xBF";

// Pulls lines until nextLine gives an empty result, copying each one out as it arrives so the
// result doesn't depend on how long the reader keeps a returned line's bytes.
std::vector<std::string> readAllLines(const std::filesystem::path& file, std::size_t chunkSize)
{
    CsvLineReader reader(file, chunkSize);
    std::vector<std::string> lines;
    while (const auto line = reader.nextLine())
        lines.emplace_back(line->data(), line->size());
    return lines;
}

// Every case is read with chunks from one byte up, so each line break, the
// byte-order mark and the lines themselves fall across chunk boundaries.
class CsvLineReaderCases : public ::testing::TestWithParam<std::tuple<LineCase, std::size_t>>
{
};

TEST_P(CsvLineReaderCases, CutsIntoLines)
{
    const auto& [lineCase, chunkSize] = GetParam();
    TempFolder folder;
    const auto file = folder.write("lines.csv", lineCase.bytes);
    EXPECT_EQ(readAllLines(file, chunkSize), lineCase.lines);
}

// The three-byte UTF-8 byte-order mark is dropped only at the very start of the file. CR, LF and
// CR LF each end a line, while LF CR counts as two breaks. A final break adds no extra empty line,
// and quotes have no effect on where lines end.
const LineCase kLineCases[] = {
    {"EmptyFile", "", {}},
    {"OnlyByteOrderMark", kBom, {}},
    {"ByteOrderMarkNotPartOfFirstLine", kBom + "a\r\nb\r\n", {"a", "b"}},
    {"ByteOrderMarkOnlyAtStart", "a\n" + kBom + "b", {"a", kBom + "b"}},
    {"PartOfByteOrderMarkKept",
     "\xEF\xBB"
     "a",
     {"\xEF\xBB"
      "a"}},
    {"CrLf", "one\r\ntwo\r\n", {"one", "two"}},
    {"Lf", "one\ntwo\n", {"one", "two"}},
    {"Cr", "one\rtwo\r", {"one", "two"}},
    {"MixedLineEnds", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
    {"NoFinalLineBreak", "one\r\ntwo", {"one", "two"}},
    {"OnlyALineBreak", "\r\n", {""}},
    {"EmptyLinesKept", "a\r\n\r\n\nb\r\r", {"a", "", "", "b", ""}},
    {"LfCrIsTwoLineBreaks", "a\n\rb", {"a", "", "b"}},
    {"CrCrLf", "a\r\r\nb", {"a", "", "b"}},
    {"QuotesDoNotJoinLines", "\"a\r\nb\"\r\n", {"\"a", "b\""}},
    {"MultiByteText", kBom + "吾輩は猫である\r\n夏目漱石\r\n", {"吾輩は猫である", "夏目漱石"}},
    {"LongLine",
     std::string(1000, 'x') + "\r\n" + std::string(3000, 'y'),
     {std::string(1000, 'x'), std::string(3000, 'y')}},
};

// Sizes 1 to 7 put a chunk end inside the mark, inside each CR LF and inside the three-byte
// characters. Sizes 64 and the default cover larger reads.
INSTANTIATE_TEST_SUITE_P(Files, CsvLineReaderCases,
                         ::testing::Combine(::testing::ValuesIn(kLineCases),
                                            ::testing::Values(1, 2, 3, 4, 5, 7, 64,
                                                              CsvLineReader::kDefaultChunkSize)),
                         [](const auto& info) {
                             // Builds names such as CrLf_chunk4; the case names are unique, so
                             // every generated name is too.
                             return std::string(std::get<0>(info.param).name) + "_chunk" +
                                    std::to_string(std::get<1>(info.param));
                         });

TEST(CsvLineReader, CrLfSplitAcrossChunksIsOneLineBreak)
{
    // With 4-byte chunks the CR ends the first chunk and its LF begins the next.
    TempFolder folder;
    const auto file = folder.write("split.csv", "abc\r\ndef\r\n");
    EXPECT_EQ(readAllLines(file, 4), (std::vector<std::string>{"abc", "def"}));
}

TEST(CsvLineReader, LineMayBeChangedInPlace)
{
    TempFolder folder;
    const auto file = folder.write("edit.csv", "ab\r\ncd\r\n");
    // Three-byte chunks are shorter than the first line with its break.
    CsvLineReader reader(file, 3);
    auto first = reader.nextLine();
    ASSERT_TRUE(first);
    (*first)[0] = 'X';
    EXPECT_EQ(std::string(first->data(), first->size()), "Xb");
    const auto second = reader.nextLine();
    ASSERT_TRUE(second);
    EXPECT_EQ(std::string(second->data(), second->size()), "cd");
    // Once the file is used up, each further call keeps giving an empty result.
    EXPECT_FALSE(reader.nextLine());
    EXPECT_FALSE(reader.nextLine());
}

TEST(CsvLineReader, ReportsTheFileSize)
{
    TempFolder folder;
    const auto file = folder.write("size.csv", "12345");
    // The size is known right after construction, before any line is read.
    EXPECT_EQ(CsvLineReader(file).fileSize(), 5u);
}

TEST(CsvLineReader, MissingFileThrows)
{
    TempFolder folder;
    EXPECT_THROW(CsvLineReader(folder.path() / "missing.csv"), std::runtime_error);
}

TEST(CsvLineReader, FolderThrows)
{
    TempFolder folder;
    // The failure for a folder may come when the reader is built or when it first reads, so both
    // steps sit inside the checked block.
    EXPECT_THROW(
        {
            CsvLineReader reader(folder.path());
            reader.nextLine();
        },
        std::runtime_error);
}

} // namespace
