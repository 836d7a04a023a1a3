#include "library/SafeName.h"

#include "base/Utf8.h"

namespace yomikura {

namespace {

constexpr char32_t kControlPictures = U'\u2400';
constexpr char32_t kDeletePicture = U'\u2421';
constexpr char32_t kFullWidthFullStop = U'\uFF0E';
constexpr char32_t kIdeographicSpace = U'\u3000';

// Characters that Windows will not have in a name, or that read as a
// separator somewhere, take their full-width forms; control characters take
// their pictures, so the name stays readable.
char32_t safeCharacter(char32_t c)
{
    switch (c) {
    case U'\\':
    case U'/':
    case U':':
    case U'*':
    case U'?':
    case U'"':
    case U'<':
    case U'>':
    case U'|':
        return c - U'!' + U'\uFF01';
    case U'\x7F':
        return kDeletePicture;
    default:
        return c < 0x20 ? kControlPictures + c : c;
    }
}

bool isTrailingProtected(char32_t c)
{
    return c == U'.' || c == U' ' || c == kFullWidthFullStop || c == kIdeographicSpace;
}

// Gives the dots and spaces at the end their full-width forms and returns
// how many bytes of UTF-8 that added.
std::size_t protectTrailingDotsAndSpaces(std::u32string& chars)
{
    std::size_t added = 0;
    for (auto it = chars.rbegin(); it != chars.rend() && isTrailingProtected(*it); ++it) {
        if (*it == U'.' || *it == U' ') {
            *it = *it == U'.' ? kFullWidthFullStop : kIdeographicSpace;
            added += utf8::encodedLength(*it) - 1;
        }
    }
    return added;
}

// Folder names are protected at their end; a file name ends in its
// extension, so its end needs no protection.
std::string safeComponent(std::string_view name, std::string_view extension)
{
    if (name.empty()) {
        return {};
    }
    const bool protectEnd = extension.empty();
    std::u32string chars = utf8::codePoints(name);
    std::size_t bytes = 0;
    for (char32_t& c : chars) {
        c = safeCharacter(c);
        bytes += utf8::encodedLength(c);
    }
    if (protectEnd) {
        bytes += protectTrailingDotsAndSpaces(chars);
    }
    while (!chars.empty() && bytes + extension.size() > kMaxComponentBytes) {
        bytes -= utf8::encodedLength(chars.back());
        chars.pop_back();
        if (protectEnd) {
            bytes += protectTrailingDotsAndSpaces(chars);
        }
    }
    std::string safe;
    safe.reserve(bytes + extension.size());
    for (const char32_t c : chars) {
        utf8::append(safe, c);
    }
    safe += extension;
    return safe;
}

} // namespace

std::string safeFolderName(std::string_view name)
{
    return safeComponent(name, {});
}

std::string safeFileName(std::string_view name, std::string_view extension)
{
    return safeComponent(name, extension);
}

} // namespace yomikura
