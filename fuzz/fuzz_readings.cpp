// The reading conversions and the character class on arbitrary bytes. The
// catalogue is UTF-8, but a damaged file must not crash the load, and what
// the searches can find rests on these outputs being exactly right.
//
// Valid text is checked against a plain reading of the rules, one code
// point at a time; any bytes at all against what must hold whatever comes in.

#include "FuzzCheck.h"
#include "base/Utf8.h"
#include "catalogue/Readings.h"
#include "search/CharType.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace yomikura;

namespace {

constexpr char32_t kSmallTsu = U'っ';

std::vector<char32_t> codePoints(std::string_view text)
{
    std::vector<char32_t> points;
    for (std::size_t pos = 0; pos < text.size();) {
        const utf8::Decoded next = utf8::decode(text, pos);
        points.push_back(next.codePoint);
        pos += next.length;
    }
    return points;
}

std::string encoded(char32_t codePoint)
{
    std::string text;
    utf8::append(text, codePoint);
    return text;
}

// Map searched from its start, as the table is defined.
const RomajiEntry* lookUp(char32_t codePoint)
{
    const std::string character = encoded(codePoint);
    const auto found =
        std::find_if(Map.begin(), Map.end(), [&](const RomajiEntry& entry) { return entry.H == character; });
    return found == Map.end() ? nullptr : &*found;
}

std::string referenceRoma(const std::vector<char32_t>& points)
{
    std::string roma;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (points[i] == kSmallTsu) {
            const RomajiEntry* next = i + 1 < points.size() ? lookUp(points[i + 1]) : nullptr;
            if (next && !next->R.empty())
                roma.push_back(next->R.front());
        } else if (const RomajiEntry* entry = lookUp(points[i])) {
            roma.append(entry->R);
        }
    }
    return roma;
}

std::string referenceKata(const std::vector<char32_t>& points)
{
    std::string kata;
    for (const char32_t c : points)
        utf8::append(kata, c >= 0x3041 && c <= 0x3096 ? c + 0x60 : c);
    return kata;
}

// The class of the first character through its first UTF-16 code unit.
std::string referenceClass(std::string_view text)
{
    if (text.empty())
        return "NO";
    const utf8::Decoded first = utf8::decode(text, 0);
    if (!first.valid)
        return "OTHER";
    const char32_t unit =
        first.codePoint > 0xFFFF ? 0xD800 + ((first.codePoint - 0x10000) >> 10) : first.codePoint;
    if (unit >= 0x3040 && unit <= 0x309F)
        return "HIRA";
    if (unit >= 0x30A0 && unit <= 0x30FF)
        return "KANA";
    if (unit >= 0x4E00 && unit <= 0x9FFF)
        return "KNJ";
    if ((unit >= 'A' && unit <= 'Z') || (unit >= 'a' && unit <= 'z'))
        return "ABC";
    return "OTHER";
}

bool onlyLowerAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

void checkAnyBytes(std::string_view text)
{
    const std::string kata = HiraToKata(text);
    const std::string roma = HiraToRoma(text);
    FUZZ_CHECK(kata.size() == text.size());
    FUZZ_CHECK(onlyLowerAscii(roma));
    if (text.empty())
        FUZZ_CHECK(roma.empty());
    // Nothing is left to convert after one pass.
    FUZZ_CHECK(HiraToKata(kata) == kata);
    FUZZ_CHECK(HiraToRoma(kata).empty());

    // The appending forms add exactly the same after what is there.
    std::string appended = "前";
    appendHiraToKata(appended, text);
    FUZZ_CHECK(appended == "前" + kata);
    appended = "x";
    appendHiraToRoma(appended, text);
    FUZZ_CHECK(appended == "x" + roma);

    const std::string charClass = CharType(text);
    FUZZ_CHECK(charClass == "NO" || charClass == "HIRA" || charClass == "KANA" || charClass == "KNJ" ||
               charClass == "ABC" || charClass == "OTHER");
    FUZZ_CHECK(charClass == referenceClass(text));
}

void checkValidText(std::string_view text)
{
    const std::vector<char32_t> points = codePoints(text);
    FUZZ_CHECK(HiraToKata(text) == referenceKata(points));
    FUZZ_CHECK(HiraToRoma(text) == referenceRoma(points));
    FUZZ_CHECK(utf8::isValid(HiraToKata(text)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkAnyBytes(text);
    if (utf8::isValid(text))
        checkValidText(text);
    return 0;
}
