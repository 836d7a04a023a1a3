#include "search/KanjiVariants.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace yomikura {

namespace {

struct KanjiVariant
{
    char32_t variant;
    char32_t common;
};

constexpr KanjiVariant kVariants[] = {
#include "KanjiVariantTable.inc"
};

constexpr bool sortedByVariant()
{
    for (std::size_t i = 1; i < std::size(kVariants); ++i) {
        if (kVariants[i - 1].variant >= kVariants[i].variant)
            return false;
    }
    return true;
}
static_assert(sortedByVariant(), "the lookup below needs the table sorted by variant");

// Most kanji have no variant to fold, and a catalogue column is mostly
// kanji: one bit per BMP code point answers those without a search.
using BmpBits = std::array<std::uint64_t, 0x10000 / 64>;

constexpr BmpBits variantBits()
{
    BmpBits bits{};
    for (const KanjiVariant& v : kVariants) {
        if (v.variant <= 0xFFFF)
            bits[v.variant / 64] |= std::uint64_t{1} << (v.variant % 64);
    }
    return bits;
}

constexpr BmpBits kVariantBits = variantBits();

} // namespace

char32_t commonKanjiForm(char32_t codePoint) noexcept
{
    if (codePoint <= 0xFFFF && !(kVariantBits[codePoint / 64] >> (codePoint % 64) & 1))
        return codePoint;
    const auto found = std::lower_bound(std::begin(kVariants), std::end(kVariants), codePoint,
                                        [](const KanjiVariant& v, char32_t c) { return v.variant < c; });
    return found != std::end(kVariants) && found->variant == codePoint ? found->common : codePoint;
}

} // namespace yomikura
