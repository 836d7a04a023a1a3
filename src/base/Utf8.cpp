/*
 * Decodes, checks and encodes UTF-8 one code point at a time. decode is the core: isValid and
 * codePoints both advance by the lengths it returns, so an ill-formed byte moves them on by one
 * and stands as U+FFFD. append is decode's inverse, sized through encodedLength.
 */
#include "base/Utf8.h"

namespace yomikura::utf8 {

namespace {

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

} // namespace

Decoded decode(std::string_view text, std::size_t pos) noexcept
{
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80)
        return {lead, 1, true};

    std::size_t length = 0;
    char32_t codePoint = 0;
    char32_t smallest = 0;
    // C0 and C1 are refused as leads because they could only start overlong forms of ASCII. F5 and
    // above are refused because they would go past U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
        smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        smallest = 0x10000;
    } else {
        return {};
    }
    // A sequence cut off by the end of the text is ill-formed. {} is U+FFFD with length 1 and
    // valid false.
    if (pos + length > text.size())
        return {};
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[pos + i]);
        if (!isContinuation(byte))
            return {};
        // Each continuation byte adds six payload bits: C3 A9 gives (0x03 << 6) | 0x29 = U+00E9.
        codePoint = (codePoint << 6) | (byte & 0x3F);
    }
    // smallest rejects overlong forms: E0 80 80 decodes to 0, which is below 0x800. ED A0 80 gives
    // the surrogate U+D800 and is refused too.
    if (codePoint < smallest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return {};
    return {codePoint, length, true};
}

bool isValid(std::string_view text) noexcept
{
    for (std::size_t pos = 0; pos < text.size();) {
        const Decoded next = decode(text, pos);
        if (!next.valid)
            return false;
        pos += next.length;
    }
    return true;
}

std::size_t encodedLength(char32_t codePoint) noexcept
{
    if (codePoint < 0x80)
        return 1;
    if (codePoint < 0x800)
        return 2;
    if (codePoint < 0x10000)
        return 3;
    return 4;
}

void append(std::string& out, char32_t codePoint)
{
    const std::size_t length = encodedLength(codePoint);
    if (length == 1) {
        out.push_back(static_cast<char>(codePoint));
        return;
    }
    static constexpr unsigned char kLeadMarks[] = {0, 0, 0xC0, 0xE0, 0xF0};
    char bytes[4];
    // Continuation bytes are filled from the end, six bits each, and the remaining bits join the
    // lead's length mark: U+00E9 gives A9, then 0xC0 | 3 = C3.
    for (std::size_t i = length - 1; i > 0; --i) {
        bytes[i] = static_cast<char>(0x80 | (codePoint & 0x3F));
        codePoint >>= 6;
    }
    bytes[0] = static_cast<char>(kLeadMarks[length] | codePoint);
    out.append(bytes, length);
}

std::u32string codePoints(std::string_view text)
{
    std::u32string chars;
    // Every code point takes at least one byte, so the byte count bounds the result's length.
    chars.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const Decoded next = decode(text, pos);
        chars.push_back(next.codePoint);
        pos += next.length;
    }
    return chars;
}

} // namespace yomikura::utf8
