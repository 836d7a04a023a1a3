#pragma once

namespace yomikura {

// The common form of an old or variant kanji: 國 gives 国, 龍 竜, 澤 沢, 邊 and
// 邉 辺, 髙 高. Any other code point, the common forms themselves included,
// comes back unchanged. Kanji of the Basic Multilingual Plane always give
// one of it, so folding a text this way never makes it longer.
//
// The table is made at build time from KANJIDIC2 and Unicode's Unihan data
// (scripts/make-kanji-variants); kanji that Japanese writes as distinct
// characters today, such as 坂 and 阪 or 埼 and 崎, stay apart.
char32_t commonKanjiForm(char32_t codePoint) noexcept;

} // namespace yomikura
