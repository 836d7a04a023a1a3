#include "grid/TextColumn.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace yomikura {

namespace {

// Below this much garbage a column is never worth rewriting.
constexpr std::size_t kCompactionFloor = 64 * 1024;

} // namespace

void TextColumn::setRowCount(std::size_t rowCount)
{
    for (std::size_t row = rowCount; row < m_spans.size(); ++row)
        dropText(m_spans[row].length);
    m_spans.resize(rowCount);
    compactIfWasteful();
}

void TextColumn::reserve(std::size_t rowCount, std::size_t textBytes)
{
    m_spans.reserve(rowCount);
    m_text.reserve(textBytes);
}

void TextColumn::setText(std::size_t row, std::string_view text)
{
    dropText(m_spans[row].length);
    if (text.empty()) {
        m_spans[row] = {0, 0};
        compactIfWasteful();
        return;
    }
    if (m_text.size() + text.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("文字列の合計が大きすぎます");

    // The text may be a view of this very column; growing would move it.
    // Compared as addresses, since the text need not lie in this column at all.
    const auto textAddress = reinterpret_cast<std::uintptr_t>(text.data());
    const auto base = reinterpret_cast<std::uintptr_t>(m_text.data());
    const bool ownText = base != 0 && textAddress >= base && textAddress < base + m_text.size();
    const std::size_t ownOffset = ownText ? textAddress - base : 0;
    m_text.makeRoomFor(text.size());
    if (ownText)
        text = {m_text.data() + ownOffset, text.size()};

    const auto offset = static_cast<std::uint32_t>(m_text.size());
    m_text.append(text.data(), text.size());
    m_spans[row] = {offset, static_cast<std::uint32_t>(text.size())};
    compactIfWasteful();
}

void TextColumn::dropText(std::size_t length)
{
    m_garbage += length;
}

void TextColumn::compactIfWasteful()
{
    if (m_garbage >= kCompactionFloor && m_garbage > m_text.size() - m_garbage)
        compact();
}

void TextColumn::compact()
{
    // Texts written row after row (a list cut back and filled again) lie in
    // row order: squeeze them down in place, so the column keeps its pages
    // instead of faulting in a fresh buffer on the next fill.
    if (textsInRowOrder()) {
        std::size_t packedSize = 0;
        for (std::size_t row = 0; row < m_spans.size(); ++row) {
            Span& span = m_spans[row];
            if (span.length == 0)
                continue;
            std::memmove(m_text.data() + packedSize, m_text.data() + span.offset, span.length);
            span.offset = static_cast<std::uint32_t>(packedSize);
            packedSize += span.length;
        }
        m_text.resize(packedSize);
        m_garbage = 0;
        return;
    }

    PodBuffer<char> packed;
    packed.reserve(m_text.size() - m_garbage);
    for (std::size_t row = 0; row < m_spans.size(); ++row) {
        Span& span = m_spans[row];
        if (span.length == 0)
            continue;
        const auto offset = static_cast<std::uint32_t>(packed.size());
        packed.append(m_text.data() + span.offset, span.length);
        span.offset = offset;
    }
    m_text.swap(packed);
    m_garbage = 0;
}

bool TextColumn::textsInRowOrder() const noexcept
{
    std::size_t end = 0;
    for (std::size_t row = 0; row < m_spans.size(); ++row) {
        const Span span = m_spans[row];
        if (span.length == 0)
            continue;
        if (span.offset < end)
            return false;
        end = std::size_t{span.offset} + span.length;
    }
    return true;
}

} // namespace yomikura
