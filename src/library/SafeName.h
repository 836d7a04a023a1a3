#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace yomikura {

// Turns an author, a title or a subtitle into one path component of the
// library. The store command and the stored-works check both build names
// here, so the name a work is stored under is the name it is looked for by.
//
// The same rules hold on every system, so a library copied between Linux and
// Windows keeps its names:
// - \ / : * ? " < > | become their full-width forms
//   ＼ ／ ： ＊ ？ ＂ ＜ ＞ ｜ (U+FF3C U+FF0F U+FF1A U+FF0A U+FF1F U+FF02 U+FF1C
//   U+FF1E U+FF5C);
// - control characters U+0000..U+001F become their pictures in the Control
//   Pictures block, U+2400 + code (␀ ␁ … ␟), and DEL (U+007F) becomes ␡
//   (U+2421), so they stay visible;
// - dots and spaces at the end of a folder name (or of a file name without
//   an extension) become ． (U+FF0E) and the ideographic space (U+3000),
//   since Windows drops them; so "." and ".." become "．" and "．．". A file
//   name ends in its extension: "a." + ".txt" is "a..txt", a name that every
//   system keeps, so the name before the extension is left as it is;
// - a byte that is not part of valid UTF-8 becomes U+FFFD, so the result is
//   always valid UTF-8;
// - a component longer than kMaxComponentBytes bytes of UTF-8, extension
//   included, loses characters at the end of the name (never a part of one)
//   until it fits; the extension is kept whole.
// Everything else (kanji, kana, full-width text, spaces inside the name) is
// kept exactly as the catalogue writes it. An empty name gives an empty
// result, with or without an extension: what that means is the caller's
// business.

// The longest file or folder name in bytes on the common file systems.
inline constexpr std::size_t kMaxComponentBytes = 255;

// The extension of every stored work.
inline constexpr std::string_view kTextExtension = ".txt";

std::string safeFolderName(std::string_view name);

std::string safeFileName(std::string_view name, std::string_view extension = kTextExtension);

} // namespace yomikura
