#include "catalogue/Readings.h"

#include "base/Utf8.h"

#include <cstdint>
#include <cstring>

namespace yomikura {

namespace {

// All of U+3040..U+30FF is encoded as E3 81 xx, E3 82 xx or E3 83 xx, so both
// conversions can work on the UTF-8 bytes without decoding them: the result
// is the same as converting through UTF-16 for any valid text.
constexpr unsigned char kLead = 0xE3;

constexpr char32_t kFirstHiragana = 0x3041; // ぁ
constexpr char32_t kLastHiragana = 0x3096;  // ゖ
constexpr char32_t kKatakanaOffset = 0x60;
constexpr char32_t kSmallTsu = 0x3063; // っ

// The code point of the three-byte sequence at pos when it lies in
// U+3000..U+3FFF (kana and CJK symbols), else 0.
constexpr char32_t kanaBlockCodePointAt(std::string_view text, std::size_t pos)
{
    if (pos >= text.size() || static_cast<unsigned char>(text[pos]) != kLead)
        return 0;
    return utf8::threeByteCodePointAt(text, pos);
}

constexpr bool isConvertibleHiragana(char32_t codePoint)
{
    return codePoint >= kFirstHiragana && codePoint <= kLastHiragana;
}

// Map's position for each hiragana code point, or -1, worked out once at
// compile time. Map has no kana twice, so this gives the same entry as
// searching Map from the start, without 80 comparisons per character.
constexpr std::size_t kIndexSize = kLastHiragana - kFirstHiragana + 1;

constexpr std::array<std::int8_t, kIndexSize> buildMapIndex()
{
    std::array<std::int8_t, kIndexSize> index{};
    for (auto& slot : index)
        slot = -1;
    for (std::size_t i = 0; i < Map.size(); ++i) {
        const char32_t codePoint = kanaBlockCodePointAt(Map[i].H, 0);
        if (!isConvertibleHiragana(codePoint) || Map[i].H.size() != 3)
            throw "Map holds an entry that is not one hiragana";
        if (index[codePoint - kFirstHiragana] == -1)
            index[codePoint - kFirstHiragana] = static_cast<std::int8_t>(i);
    }
    return index;
}

constexpr std::array<std::int8_t, kIndexSize> kMapIndex = buildMapIndex();

// The Map entry of the character at pos, or nullptr when it has none.
const RomajiEntry* mapEntryAt(std::string_view text, std::size_t pos)
{
    const char32_t codePoint = kanaBlockCodePointAt(text, pos);
    if (!isConvertibleHiragana(codePoint))
        return nullptr;
    const std::int8_t index = kMapIndex[codePoint - kFirstHiragana];
    return index < 0 ? nullptr : &Map[static_cast<std::size_t>(index)];
}

} // namespace

std::string HiraToKata(std::string_view text)
{
    std::string out;
    appendHiraToKata(out, text);
    return out;
}

std::string HiraToRoma(std::string_view text)
{
    std::string out;
    appendHiraToRoma(out, text);
    return out;
}

void appendHiraToKata(std::string& out, std::string_view text)
{
    out.reserve(out.size() + text.size()); // the UTF-8 length never changes
    std::size_t pos = 0;
    while (pos < text.size()) {
        const void* found = std::memchr(text.data() + pos, kLead, text.size() - pos);
        const std::size_t lead =
            found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data()) : text.size();
        out.append(text.data() + pos, lead - pos);
        if (lead == text.size())
            break;
        const char32_t codePoint = kanaBlockCodePointAt(text, lead);
        if (isConvertibleHiragana(codePoint)) {
            utf8::appendThreeByte(out, codePoint + kKatakanaOffset);
            pos = lead + 3;
        } else {
            // Not hiragana (or a broken sequence): keep the lead byte; the
            // bytes after it are looked at again from the next position.
            out.push_back(text[lead]);
            pos = lead + 1;
        }
    }
}

void appendHiraToRoma(std::string& out, std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        const RomajiEntry* entry = mapEntryAt(text, pos);
        if (!entry) {
            // Dropped. Stepping one byte is enough: no continuation byte can
            // start a Map kana, so the rest of the character is dropped too.
            ++pos;
            continue;
        }
        if (kanaBlockCodePointAt(text, pos) == kSmallTsu) {
            // っ doubles the first letter of the kana after it, which is then
            // still spelled in full on the next step.
            const RomajiEntry* next = mapEntryAt(text, pos + 3);
            if (next && !next->R.empty())
                out.push_back(next->R.front());
        } else {
            out.append(entry->R);
        }
        pos += 3;
    }
}

} // namespace yomikura
