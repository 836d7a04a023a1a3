#pragma once

#include <QLocale>
#include <QString>

#include <optional>

namespace yomikura {
struct LocalDateTime;
}

// How the window writes counts and times.
namespace LocaleText {

// A count with its digits grouped by three ("#,##0"), joined by the locale's
// group separator: 12,345 in English, 12.345 in German, 12 345 (a narrow
// no-break space) in French. Every locale groups by three here, also those
// whose own rules leave four digits alone (Spanish, Polish) or group in
// twos (Indian English), and the C locale, which leaves the separator out
// by default. The digits are ASCII in every locale.
QString countText(int count, const QLocale& locale = QLocale());

// Reads back what countText writes for the same locale, and plain digits:
// nothing else (no spaces around it, no other separator, no group of other
// than three digits after the first). Nothing when the text is not such a
// number or does not fit an int.
std::optional<int> parseCount(const QString& text, const QLocale& locale = QLocale());

// "yyyy/MM/dd H:mm:ss" (2026/12/16 1:25:57) in every locale, as a Japanese
// desktop writes a date and a time; the date alone when the time is exactly
// 00:00:00.
QString dateTimeText(const yomikura::LocalDateTime& time);

} // namespace LocaleText
