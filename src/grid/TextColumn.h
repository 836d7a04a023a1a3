#pragma once

#include "grid/PodBuffer.h"

#include <cstdint>
#include <string_view>

namespace yomikura {

// One column of a StringGrid: the texts of all its cells packed into one
// buffer, and per row the span of its text. Writing a cell appends the new
// text and points the row at it; the text it replaces becomes garbage, which
// is squeezed out once it outweighs the live text. Scanning a column (what
// the searches do) reads one contiguous buffer.
class TextColumn
{
public:
    std::size_t rowCount() const noexcept { return m_spans.size(); }
    void setRowCount(std::size_t rowCount);
    void reserve(std::size_t rowCount, std::size_t textBytes);

    std::string_view text(std::size_t row) const noexcept
    {
        const Span span = m_spans[row];
        return {m_text.data() + span.offset, span.length};
    }
    void setText(std::size_t row, std::string_view text);

    std::size_t garbageBytes() const noexcept { return m_garbage; }

private:
    struct Span
    {
        std::uint32_t offset;
        std::uint32_t length;
    };

    void dropText(std::size_t length);
    void compactIfWasteful();
    void compact();
    bool textsInRowOrder() const noexcept;

    PodBuffer<char> m_text;
    PodBuffer<Span> m_spans;
    std::size_t m_garbage = 0;
};

} // namespace yomikura
