// The catalogue file from arbitrary bytes: cut into lines, the lines into
// fields, and loaded into the catalogue grid. Each step is compared with a
// plain reading of the file's rules done in memory, and the line cutting is
// run with a small chunk size as well, so that lines, CR LF pairs and the
// byte-order mark fall across the reader's chunk borders.

#include "FuzzCheck.h"
#include "FuzzTempFile.h"
#include "base/Utf8.h"
#include "catalogue/CatalogueColumns.h"
#include "catalogue/CatalogueLoader.h"
#include "catalogue/CsvFieldSplitter.h"
#include "catalogue/CsvLineReader.h"
#include "catalogue/Readings.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

using namespace yomikura;

namespace {

constexpr std::size_t kFieldsRead = 46;
constexpr std::size_t kUrlField = 45;
constexpr std::size_t kAllFields = std::numeric_limits<std::size_t>::max();

// Lines end with CR LF, LF or CR; no empty line after the last break; a
// byte-order mark is not part of the first line.
std::vector<std::string> referenceLines(std::string_view file)
{
    if (file.starts_with("\xEF\xBB\xBF"))
        file.remove_prefix(3);
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < file.size(); ++i) {
        const char c = file[i];
        if (c != '\r' && c != '\n') {
            line.push_back(c);
            continue;
        }
        if (c == '\r' && i + 1 < file.size() && file[i + 1] == '\n')
            ++i;
        lines.push_back(std::move(line));
        line.clear();
    }
    const bool endsWithBreak = !file.empty() && (file.back() == '\r' || file.back() == '\n');
    if (!endsWithBreak && !file.empty())
        lines.push_back(std::move(line));
    return lines;
}

// The field rules read one character at a time.
std::vector<std::string> referenceFields(std::string_view line)
{
    std::vector<std::string> fields;
    std::size_t pos = 0;
    while (pos < line.size()) {
        std::string field;
        if (line[pos] == '"') {
            std::size_t i = pos + 1;
            for (; i < line.size(); ++i) {
                if (line[i] != '"') {
                    field.push_back(line[i]);
                } else if (i + 1 < line.size() && line[i + 1] == '"') {
                    field.push_back('"');
                    ++i;
                } else {
                    ++i; // past the closing quote
                    break;
                }
            }
            pos = std::min(i, line.size());
        } else {
            const std::size_t comma = std::min(line.find(',', pos), line.size());
            field.assign(line.substr(pos, comma - pos));
            pos = comma;
        }
        fields.push_back(std::move(field));
        if (pos < line.size() && line[pos] == ',') {
            ++pos;
            if (pos == line.size())
                fields.emplace_back();
        }
    }
    return fields;
}

std::vector<std::string> readLines(const std::filesystem::path& file, std::size_t chunkSize)
{
    CsvLineReader reader(file, chunkSize);
    std::vector<std::string> lines;
    while (const auto line = reader.nextLine())
        lines.emplace_back(line->data(), line->size());
    return lines;
}

std::vector<std::string> splitCopy(CsvFieldSplitter& splitter, std::string line, std::size_t maxFields)
{
    std::vector<std::string> fields;
    for (const std::string_view field : splitter.split(line, maxFields))
        fields.emplace_back(field);
    return fields;
}

void checkFields(const std::vector<std::string>& lines)
{
    CsvFieldSplitter splitter;
    for (const std::string& line : lines) {
        const std::vector<std::string> expected = referenceFields(line);
        FUZZ_CHECK(splitCopy(splitter, line, kAllFields) == expected);
        // Stopping early gives the first fields unchanged.
        const std::size_t kept = std::min(expected.size(), kFieldsRead);
        const std::vector<std::string> first(expected.begin(), expected.begin() + static_cast<long>(kept));
        FUZZ_CHECK(splitCopy(splitter, line, kFieldsRead) == first);
    }
}

bool loadable(std::string_view url)
{
    return !url.empty() && url.find("http://") == std::string_view::npos &&
           url.find(',') == std::string_view::npos;
}

std::string lowered(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// The seventeen cells a record becomes.
std::vector<std::string> expectedRow(const std::vector<std::string>& f)
{
    const std::string authorKana = f[17] + f[18];
    return {f[0],
            f[15] + f[16],
            f[1],
            f[4],
            f[11],
            f[12],
            f[28],
            f[45],
            authorKana,
            HiraToKata(authorKana),
            lowered(f[21] + f[22]),
            f[2],
            HiraToKata(f[2]),
            HiraToRoma(f[2]),
            f[5],
            HiraToKata(f[5]),
            HiraToRoma(f[5])};
}

StringGrid staleCatalogue()
{
    StringGrid grid(kCatalogueColumnCount, 3);
    writeCaptions(grid);
    for (int col = 0; col < kCatalogueColumnCount; ++col) {
        grid.setCell(col, 1, "古い");
        grid.setCell(col, 2, "old");
    }
    return grid;
}

bool sameGrid(const StringGrid& a, const StringGrid& b)
{
    if (a.colCount() != b.colCount() || a.rowCount() != b.rowCount())
        return false;
    for (int row = 0; row < a.rowCount(); ++row) {
        for (int col = 0; col < a.colCount(); ++col) {
            if (a.cell(col, row) != b.cell(col, row))
                return false;
        }
    }
    return true;
}

// Loads the file; nullopt when the load refused it, after checking that the
// refusal is the one for a header that is not UTF-8 and changed nothing.
std::optional<StringGrid> load(const std::filesystem::path& file, std::size_t chunkSize,
                               const std::vector<std::string>& lines, CatalogueLoadResult& result)
{
    StringGrid grid = staleCatalogue();
    try {
        result = ReadCSV(file, grid, chunkSize);
    } catch (const std::runtime_error&) {
        FUZZ_CHECK(!lines.empty() && !utf8::isValid(lines.front()));
        FUZZ_CHECK(sameGrid(grid, staleCatalogue()));
        return std::nullopt;
    }
    FUZZ_CHECK(lines.empty() || utf8::isValid(lines.front()));
    return grid;
}

void checkLoad(const std::filesystem::path& file, std::size_t chunkSize, std::size_t wholeChunkSize,
               const std::vector<std::string>& lines)
{
    CatalogueLoadResult result;
    const std::optional<StringGrid> grid = load(file, chunkSize, lines, result);
    CatalogueLoadResult wholeResult;
    const std::optional<StringGrid> whole = load(file, wholeChunkSize, lines, wholeResult);
    FUZZ_CHECK(grid.has_value() == whole.has_value());
    if (!grid)
        return;
    FUZZ_CHECK(sameGrid(*grid, *whole));
    FUZZ_CHECK(result.count == wholeResult.count && result.shortLines == wholeResult.shortLines);

    FUZZ_CHECK(grid->colCount() == kCatalogueColumnCount);
    FUZZ_CHECK(grid->rowCount() == result.count + 1);
    for (int col = 0; col < kCatalogueColumnCount; ++col)
        FUZZ_CHECK(grid->cell(col, 0) == kCatalogueCaptions[static_cast<std::size_t>(col)]);

    int row = 0;
    int shortLines = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> fields = referenceFields(lines[i]);
        if (fields.size() < kFieldsRead) {
            ++shortLines;
            continue;
        }
        if (!loadable(fields[kUrlField]))
            continue;
        ++row;
        FUZZ_CHECK(row < grid->rowCount());
        const std::vector<std::string> cells = expectedRow(fields);
        for (int col = 0; col < kCatalogueColumnCount; ++col)
            FUZZ_CHECK(grid->cell(col, row) == cells[static_cast<std::size_t>(col)]);
        FUZZ_CHECK(loadable(grid->cell(CatalogueColumn::Url, row)));
    }
    FUZZ_CHECK(row == result.count);
    FUZZ_CHECK(shortLines == result.shortLines);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const FuzzTempFile file;
    file.write(data, size);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The first byte picks a chunk of 1 to 32 bytes; the other run reads the
    // whole file in its first chunk. (The default chunk would do the same at
    // the cost of touching a quarter megabyte per run.)
    const std::size_t chunkSize = size == 0 ? 1 : (data[0] & 0x1F) + 1;
    const std::size_t wholeChunkSize = size + 1;

    const std::vector<std::string> lines = referenceLines(bytes);
    FUZZ_CHECK(readLines(file.path(), chunkSize) == lines);
    FUZZ_CHECK(readLines(file.path(), wholeChunkSize) == lines);
    FUZZ_CHECK(CsvLineReader(file.path(), 1).fileSize() == size);
    checkFields(lines);
    checkLoad(file.path(), chunkSize, wholeChunkSize, lines);
    return 0;
}
