#include "catalogue/CsvFieldSplitter.h"

#include <cstring>

namespace yomikura {

namespace {

constexpr char kQuote = '"';
constexpr char kComma = ',';

struct FieldEnd
{
    std::string_view text;
    char* next; // where the text after the field begins
};

// An unquoted field: everything up to the next comma.
FieldEnd cutPlainField(char* begin, char* end)
{
    auto* comma = static_cast<char*>(std::memchr(begin, kComma, static_cast<std::size_t>(end - begin)));
    char* const fieldEnd = comma ? comma : end;
    return {{begin, static_cast<std::size_t>(fieldEnd - begin)}, fieldEnd};
}

// A quoted field, `begin` pointing at its opening quote. Doubled quotes are
// folded by moving the text before them down, so the field stays contiguous.
FieldEnd cutQuotedField(char* begin, char* end)
{
    char* const text = begin + 1;
    char* write = text;
    char* read = text;
    for (;;) {
        auto* quote = static_cast<char*>(std::memchr(read, kQuote, static_cast<std::size_t>(end - read)));
        char* const segmentEnd = quote ? quote : end;
        const auto segmentLength = static_cast<std::size_t>(segmentEnd - read);
        if (write != read)
            std::memmove(write, read, segmentLength);
        write += segmentLength;
        if (!quote) // no closing quote: the field runs to the end of the line
            return {{text, static_cast<std::size_t>(write - text)}, end};
        if (quote + 1 < end && quote[1] == kQuote) {
            *write++ = kQuote;
            read = quote + 2;
            continue;
        }
        return {{text, static_cast<std::size_t>(write - text)}, quote + 1};
    }
}

} // namespace

std::span<const std::string_view> CsvFieldSplitter::split(std::span<char> line, std::size_t maxFields)
{
    m_fields.clear();
    char* pos = line.data();
    char* const end = line.data() + line.size();
    bool afterField = false;
    while (m_fields.size() < maxFields) {
        if (afterField && pos < end && *pos == kComma) {
            ++pos;
            if (pos == end) {
                m_fields.emplace_back(); // a comma at the end adds an empty field
                break;
            }
        }
        if (pos == end)
            break;
        const FieldEnd field = *pos == kQuote ? cutQuotedField(pos, end) : cutPlainField(pos, end);
        m_fields.push_back(field.text);
        pos = field.next;
        afterField = true;
    }
    return m_fields;
}

} // namespace yomikura
