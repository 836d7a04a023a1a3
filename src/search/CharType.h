#pragma once

#include <string>
#include <string_view>

namespace yomikura {

// The script of the first character of a search text, which decides the
// column the text is looked for in: "NO" (empty text), "HIRA", "KANA", "KNJ",
// "ABC" or "OTHER". The class goes by the first UTF-16 code unit, so a
// character above U+FFFF (its high surrogate) and bytes that are not valid
// UTF-8 are "OTHER".
std::string CharType(std::string_view text);

} // namespace yomikura
