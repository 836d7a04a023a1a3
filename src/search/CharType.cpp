#include "search/CharType.h"

#include <optional>

namespace yomikura {

namespace {

constexpr bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The first UTF-16 code unit of the character that starts the text, or
// nullopt when the text does not start with a whole, valid UTF-8 sequence.
// Four-byte sequences give their high surrogate, as UTF-16 would.
std::optional<char16_t> firstCodeUnit(std::string_view text)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char b0 = byte(0);
    if (b0 < 0x80)
        return b0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        if (text.size() < 2 || !isContinuation(byte(1)))
            return std::nullopt;
        return static_cast<char16_t>(((b0 & 0x1F) << 6) | (byte(1) & 0x3F));
    }
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (text.size() < 3 || !isContinuation(byte(1)) || !isContinuation(byte(2)))
            return std::nullopt;
        const auto unit =
            static_cast<char16_t>(((b0 & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F));
        // Overlong forms and encoded surrogates are not valid UTF-8.
        if (unit < 0x800 || (unit >= 0xD800 && unit <= 0xDFFF))
            return std::nullopt;
        return unit;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (text.size() < 4 || !isContinuation(byte(1)) || !isContinuation(byte(2)) ||
            !isContinuation(byte(3)))
            return std::nullopt;
        const char32_t codePoint = (static_cast<char32_t>(b0 & 0x07) << 18) |
                                   (static_cast<char32_t>(byte(1) & 0x3F) << 12) |
                                   (static_cast<char32_t>(byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
        if (codePoint < 0x10000 || codePoint > 0x10FFFF)
            return std::nullopt;
        return static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10));
    }
    return std::nullopt;
}

constexpr bool inRange(char16_t unit, char16_t first, char16_t last)
{
    return unit >= first && unit <= last;
}

} // namespace

std::string CharType(std::string_view text)
{
    if (text.empty())
        return "NO";
    const std::optional<char16_t> unit = firstCodeUnit(text);
    if (!unit)
        return "OTHER";
    if (inRange(*unit, 0x3040, 0x309F))
        return "HIRA";
    if (inRange(*unit, 0x30A0, 0x30FF))
        return "KANA";
    if (inRange(*unit, 0x4E00, 0x9FFF))
        return "KNJ";
    if (inRange(*unit, 0x0041, 0x005A) || inRange(*unit, 0x0061, 0x007A))
        return "ABC";
    return "OTHER";
}

} // namespace yomikura
