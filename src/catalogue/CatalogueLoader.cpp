#include "catalogue/CatalogueLoader.h"

#include "base/AsciiText.h"
#include "base/Utf8.h"
#include "catalogue/CatalogueColumns.h"
#include "catalogue/CsvFieldSplitter.h"
#include "catalogue/CsvLineReader.h"
#include "catalogue/Readings.h"

#include <algorithm>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace yomikura {

namespace {

// Field numbers of a catalogue record. The archive address is the last field
// read, so lines are split no further than it.
namespace Field {
constexpr std::size_t Id = 0;
constexpr std::size_t Title = 1;
constexpr std::size_t TitleKana = 2;
constexpr std::size_t Subtitle = 4;
constexpr std::size_t SubtitleKana = 5;
constexpr std::size_t Published = 11;
constexpr std::size_t Updated = 12;
constexpr std::size_t LastName = 15;
constexpr std::size_t FirstName = 16;
constexpr std::size_t LastNameKana = 17;
constexpr std::size_t FirstNameKana = 18;
constexpr std::size_t LastNameRomaji = 21;
constexpr std::size_t FirstNameRomaji = 22;
constexpr std::size_t Publisher = 28;
constexpr std::size_t ArchiveUrl = 45;
} // namespace Field

constexpr std::size_t kFieldsRead = Field::ArchiveUrl + 1;

// Rough shape of the real catalogue, used only to size the grid's storage up
// front. Too much costs address space only: pages are touched when written.
constexpr std::size_t kBytesPerRecordEstimate = 600;
constexpr std::size_t kColumnShareOfFileDivisor = 8;

// Only works whose archive the library itself serves are listed: an empty
// address, one on a plain http:// site or one with a comma in it (not a
// single address) leaves the record out.
bool isLoadableArchiveUrl(std::string_view url)
{
    return !url.empty() && url.find("http://") == std::string_view::npos &&
           url.find(',') == std::string_view::npos;
}

void lowerAsciiLetters(std::string& text)
{
    for (char& c : text)
        c = ascii::lowered(c);
}

// Writes one accepted record into its row. The two strings are reused from
// record to record, so the load allocates nothing per record once they have
// grown to the longest reading.
class RecordWriter
{
public:
    explicit RecordWriter(StringGrid& grid)
        : m_grid(grid)
    {
    }

    void write(int row, std::span<const std::string_view> fields)
    {
        using namespace CatalogueColumn;
        set(No, row, fields[Field::Id]);
        setJoined(Author, row, fields[Field::LastName], fields[Field::FirstName]);
        set(Title, row, fields[Field::Title]);
        set(Subtitle, row, fields[Field::Subtitle]);
        set(Published, row, fields[Field::Published]);
        set(Updated, row, fields[Field::Updated]);
        set(Publisher, row, fields[Field::Publisher]);
        set(Url, row, fields[Field::ArchiveUrl]);

        join(fields[Field::LastNameKana], fields[Field::FirstNameKana]);
        set(AuthorKana, row, m_joined);
        setKatakana(AuthorKatakana, row, m_joined);

        join(fields[Field::LastNameRomaji], fields[Field::FirstNameRomaji]);
        lowerAsciiLetters(m_joined);
        set(AuthorRomaji, row, m_joined);

        setReadings(TitleKana, row, fields[Field::TitleKana]);
        setReadings(SubtitleKana, row, fields[Field::SubtitleKana]);
    }

private:
    void set(int col, int row, std::string_view text) { m_grid.setCell(col, row, text); }

    void join(std::string_view first, std::string_view second)
    {
        m_joined.assign(first);
        m_joined.append(second);
    }

    void setJoined(int col, int row, std::string_view first, std::string_view second)
    {
        join(first, second);
        set(col, row, m_joined);
    }

    void setKatakana(int col, int row, std::string_view kana)
    {
        m_converted.clear();
        appendHiraToKata(m_converted, kana);
        set(col, row, m_converted);
    }

    // The kana reading, then its katakana and romaji in the two columns after it.
    void setReadings(int kanaCol, int row, std::string_view kana)
    {
        set(kanaCol, row, kana);
        setKatakana(kanaCol + 1, row, kana);
        m_converted.clear();
        appendHiraToRoma(m_converted, kana);
        set(kanaCol + 2, row, m_converted);
    }

    StringGrid& m_grid;
    std::string m_joined;
    std::string m_converted;
};

StringGrid freshGridWithHeaderOf(const StringGrid& catalogue, std::size_t fileSize)
{
    if (catalogue.colCount() < kCatalogueColumnCount)
        throw std::invalid_argument("The catalogue grid needs " + std::to_string(kCatalogueColumnCount) +
                                    " columns");
    StringGrid fresh(catalogue.colCount());
    for (int col = 0; col < catalogue.colCount(); ++col)
        fresh.setCell(col, 0, catalogue.cell(col, 0));
    const std::size_t rows = fileSize / kBytesPerRecordEstimate + 1;
    fresh.reserve(static_cast<int>(std::min<std::size_t>(rows, std::numeric_limits<int>::max())),
                  fileSize / kColumnShareOfFileDivisor);
    return fresh;
}

// The library publishes the catalogue in a Shift_JIS edition too. Its
// header, all Japanese, is never valid UTF-8, so the header tells the
// editions apart before a grid of mojibake is shown.
void requireUtf8(std::span<const char> header)
{
    if (!utf8::isValid(std::string_view(header.data(), header.size())))
        throw std::runtime_error(kNotUtf8Message);
}

} // namespace

CatalogueLoadResult ReadCSV(const std::filesystem::path& file, StringGrid& catalogue)
{
    return ReadCSV(file, catalogue, CsvLineReader::kDefaultChunkSize);
}

CatalogueLoadResult ReadCSV(const std::filesystem::path& file, StringGrid& catalogue, std::size_t chunkSize)
{
    CsvLineReader reader(file, chunkSize);
    StringGrid loaded = freshGridWithHeaderOf(catalogue, reader.fileSize());
    RecordWriter writer(loaded);
    CsvFieldSplitter splitter;
    CatalogueLoadResult result;

    bool header = true;
    while (const auto line = reader.nextLine()) {
        if (header) { // whatever the first line holds, it is not a record
            header = false;
            requireUtf8(*line);
            continue;
        }
        const std::span<const std::string_view> fields = splitter.split(*line, kFieldsRead);
        if (fields.size() < kFieldsRead) {
            ++result.shortLines;
            continue;
        }
        if (!isLoadableArchiveUrl(fields[Field::ArchiveUrl]))
            continue;
        const int row = loaded.appendRow();
        writer.write(row, fields);
        result.count = row;
    }

    catalogue.swap(loaded);
    return result;
}

} // namespace yomikura
