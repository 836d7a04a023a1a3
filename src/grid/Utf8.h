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

} // namespace yomikura::utf8
