#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace yomikura::utf8 {

// Texts are UTF-8 throughout the program; these are the few operations on
// code points that several parts need, in one place.

inline constexpr char32_t kReplacement = U'\uFFFD';

struct Decoded
{
    char32_t codePoint = kReplacement;
    std::size_t length = 1; // bytes taken; 1 for an ill-formed byte
    bool valid = false;
};

// The code point starting at pos (pos < text.size()). An ill-formed sequence
// (stray continuation byte, truncated, overlong or surrogate sequence,
// anything above U+10FFFF) gives U+FFFD for its first byte alone.
Decoded decode(std::string_view text, std::size_t pos) noexcept;

// Whether the whole text is well-formed UTF-8.
bool isValid(std::string_view text) noexcept;

// Bytes of the code point's UTF-8 form.
std::size_t encodedLength(char32_t codePoint) noexcept;

void append(std::string& out, char32_t codePoint);

// Every code point of the text, an ill-formed byte as one U+FFFD.
std::u32string codePoints(std::string_view text);

// The code point of a whole three-byte sequence at pos, or 0 when none
// starts there. Kana, CJK symbols and the full-width forms all lie in
// three-byte UTF-8, so the scans over the catalogue's columns take this
// short path instead of decoding every byte.
constexpr char32_t threeByteCodePointAt(std::string_view text, std::size_t pos) noexcept
{
    if (pos + 2 >= text.size())
        return 0;
    const auto b0 = static_cast<unsigned char>(text[pos]);
    const auto b1 = static_cast<unsigned char>(text[pos + 1]);
    const auto b2 = static_cast<unsigned char>(text[pos + 2]);
    if ((b0 & 0xF0) != 0xE0 || (b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80)
        return 0;
    return static_cast<char32_t>((b0 & 0x0F) << 12) | static_cast<char32_t>((b1 & 0x3F) << 6) |
           static_cast<char32_t>(b2 & 0x3F);
}

// Appends a code point of U+0800..U+FFFF, whose form is always three bytes:
// the counterpart of threeByteCodePointAt for the same scans.
inline void appendThreeByte(std::string& out, char32_t codePoint)
{
    const char bytes[3] = {
        static_cast<char>(0xE0 | (codePoint >> 12)),
        static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)),
        static_cast<char>(0x80 | (codePoint & 0x3F)),
    };
    out.append(bytes, 3);
}

} // namespace yomikura::utf8
