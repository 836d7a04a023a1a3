#include "search/RomajiSpelling.h"

#include "base/Utf8.h"

namespace yomikura {

namespace {

constexpr bool isVowel(char c)
{
    return c == 'a' || c == 'i' || c == 'u' || c == 'e' || c == 'o';
}

constexpr bool isConsonant(char c)
{
    return c >= 'a' && c <= 'z' && !isVowel(c) && c != 'y';
}

// Whether the consonants that end at text[end - 1] are sh, ch or j, whose
// i is part of the consonant (shi + ya is sha).
bool endsWithPalatalConsonant(std::string_view text)
{
    return text.ends_with('j') || text.ends_with("sh") || text.ends_with("ch");
}

// Consonant + iy + vowel as consonant + y + vowel.
void foldSmallYaYuYo(std::string& text, std::size_t from)
{
    std::size_t write = from;
    for (std::size_t read = from; read < text.size(); ++read) {
        const std::string_view written(text.data() + from, write - from);
        const bool smallY = text[read] == 'i' && read + 2 < text.size() && text[read + 1] == 'y' &&
                            isVowel(text[read + 2]) && !written.empty() && isConsonant(written.back());
        if (smallY) {
            if (endsWithPalatalConsonant(written))
                ++read; // the y goes too
            continue;
        }
        text[write++] = text[read];
    }
    text.resize(write);
}

// Long vowels short.
void foldLongVowels(std::string& text, std::size_t from)
{
    std::size_t write = from;
    for (std::size_t read = from; read < text.size(); ++read) {
        const char c = text[read];
        if (write > from && isVowel(c)) {
            const char before = text[write - 1];
            if (before == c || (before == 'o' && c == 'u'))
                continue;
        }
        text[write++] = c;
    }
    text.resize(write);
}

} // namespace

char longVowelOf(char32_t codePoint) noexcept
{
    switch (codePoint) {
    case U'ā':
    case U'Ā':
    case U'â':
    case U'Â':
        return 'a';
    case U'ī':
    case U'Ī':
    case U'î':
    case U'Î':
        return 'i';
    case U'ū':
    case U'Ū':
    case U'û':
    case U'Û':
        return 'u';
    case U'ē':
    case U'Ē':
    case U'ê':
    case U'Ê':
        return 'e';
    case U'ō':
    case U'Ō':
    case U'ô':
    case U'Ô':
        return 'o';
    default:
        return 0;
    }
}

bool isCombiningLongVowelMark(char32_t codePoint) noexcept
{
    return codePoint == 0x0302 || codePoint == 0x0304;
}

std::string withLongVowelsSpelledOut(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const utf8::Decoded next = utf8::decode(text, pos);
        const char vowel = next.valid ? longVowelOf(next.codePoint) : 0;
        const char before = out.empty() ? '\0' : out.back();
        if (vowel) {
            out.push_back(vowel);
            out.push_back(vowel == 'o' ? 'u' : vowel);
        } else if (next.valid && isCombiningLongVowelMark(next.codePoint) && isVowel(before | 0x20)) {
            out.push_back((before | 0x20) == 'o' ? 'u' : before);
        } else {
            out.append(text.substr(pos, next.length));
        }
        pos += next.length;
    }
    return out;
}

void foldRomajiSpelling(std::string& text, std::size_t from)
{
    // Long vowels first, so that riiyo is read as riyo and then ryo; the
    // second pass makes no vowel meet another.
    foldLongVowels(text, from);
    foldSmallYaYuYo(text, from);
}

} // namespace yomikura
