// The library's path components from arbitrary bytes: whatever an author or
// a title holds, the name must be one the file system takes, the same on
// every system, and the same when made again from itself.

#include "FuzzCheck.h"
#include "base/Utf8.h"
#include "library/SafeName.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace yomikura;

namespace {

constexpr char32_t kFullWidthFullStop = U'\uFF0E';
constexpr char32_t kIdeographicSpace = U'\u3000';

bool isForbidden(char32_t c)
{
    return std::u32string_view(U"\\/:*?\"<>|").find(c) != std::u32string_view::npos || c < 0x20 || c == 0x7F;
}

bool hasForbidden(std::u32string_view chars)
{
    for (const char32_t c : chars) {
        if (isForbidden(c))
            return true;
    }
    return false;
}

// What a character of the input may have become in the name: itself when it
// is allowed, a dot or a space at the end also its full-width form.
bool keptAs(char32_t original, char32_t written)
{
    if (original == written)
        return !isForbidden(original);
    if (original == U'.' && written == kFullWidthFullStop)
        return true;
    if (original == U' ' && written == kIdeographicSpace)
        return true;
    return isForbidden(original) && written > 0x7F;
}

void checkComponent(std::string_view input, std::string_view name, std::string_view extension)
{
    FUZZ_CHECK(name.size() <= kMaxComponentBytes || name.size() == extension.size());
    FUZZ_CHECK(utf8::isValid(name));
    FUZZ_CHECK(input.empty() == name.empty());
    if (input.empty())
        return;
    FUZZ_CHECK(name.ends_with(extension));
    const std::string_view stem = name.substr(0, name.size() - extension.size());
    const std::u32string stemChars = utf8::codePoints(stem);
    FUZZ_CHECK(!stemChars.empty());
    FUZZ_CHECK(!hasForbidden(stemChars));

    // The name is the input's characters from its start, each kept or
    // replaced, cut short only at a whole character.
    const std::u32string inputChars = utf8::codePoints(input);
    FUZZ_CHECK(stemChars.size() <= inputChars.size());
    for (std::size_t i = 0; i < stemChars.size(); ++i)
        FUZZ_CHECK(keptAs(inputChars[i], stemChars[i]));

    // A clean input that fits is left exactly as it is.
    const bool fits = input.size() + extension.size() <= kMaxComponentBytes;
    const bool endClean = !extension.empty() || (!input.ends_with('.') && !input.ends_with(' '));
    if (utf8::isValid(input) && !hasForbidden(inputChars) && endClean && fits)
        FUZZ_CHECK(stem == input);
}

void checkFolderName(std::string_view input)
{
    const std::string name = safeFolderName(input);
    checkComponent(input, name, {});
    FUZZ_CHECK(name != "." && name != "..");
    FUZZ_CHECK(!name.ends_with('.') && !name.ends_with(' '));
    FUZZ_CHECK(safeFolderName(name) == name);
}

void checkFileName(std::string_view input)
{
    const std::string name = safeFileName(input);
    checkComponent(input, name, kTextExtension);
    if (input.empty())
        return;
    const std::string_view stem = std::string_view(name).substr(0, name.size() - kTextExtension.size());
    FUZZ_CHECK(safeFileName(stem) == name);
    // Another extension is kept whole too.
    const std::string other = safeFileName(input, ".html");
    FUZZ_CHECK(other.ends_with(".html") && other.size() <= kMaxComponentBytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    checkFolderName(input);
    checkFileName(input);
    return 0;
}
