/*
 * Writes and reads int counts with three-digit groups joined by the locale's group separator, and
 * writes dates in one fixed pattern. countText and parseCount mirror each other: groupedDigits
 * inserts separators, and ungroupedDigits removes them. The reader accepts only the group sizes
 * the writer makes.
 */
#include "LocaleText.h"

#include "catalogue/CatalogueFile.h"

#include <QDate>
#include <QTime>

#include <limits>

namespace LocaleText {

namespace {

constexpr int kGroupSize = 3;

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

QString groupedDigits(const QString& digits, const QString& separator)
{
    QString grouped;
    const qsizetype count = digits.size();
    for (qsizetype i = 0; i < count; ++i) {
        // A separator goes before each digit that leaves a multiple of three after it. For
        // example, "1234567" has seven digits and gets separators at i=1 and i=4, giving
        // 1,234,567.
        if (i > 0 && (count - i) % kGroupSize == 0)
            grouped += separator;
        grouped += digits[i];
    }
    return grouped;
}

// The digits of a grouped or plain number, or nothing when the groups are not
// those that groupedDigits() writes.
std::optional<QString> ungroupedDigits(QStringView text, const QString& separator)
{
    // With no separator, or none in the text, the text is passed on whole, and parseCount checks
    // its digits.
    if (separator.isEmpty() || !text.contains(separator))
        return text.toString();
    const QList<QStringView> groups = text.split(separator);
    QString digits;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const qsizetype size = groups[i].size();
        // The first group may hold one to three digits, and every later group exactly three, so
        // "12,34" and "1234,567" are refused.
        const bool fits = i == 0 ? size >= 1 && size <= kGroupSize : size == kGroupSize;
        if (!fits)
            return std::nullopt;
        digits += groups[i];
    }
    return digits;
}

} // namespace

QString countText(int count, const QLocale& locale)
{
    // The magnitude as a 64-bit value, so the smallest int has one too.
    const qlonglong value = count;
    // The smallest int, -2147483648, has magnitude 2147483648 in 64 bits.
    const QString digits = QString::number(value < 0 ? -value : value);
    const QString grouped = groupedDigits(digits, locale.groupSeparator());
    return value < 0 ? locale.negativeSign() + grouped : grouped;
}

std::optional<int> parseCount(const QString& text, const QLocale& locale)
{
    QStringView rest(text);
    // An empty negative sign never marks a number as negative.
    const bool negative = !locale.negativeSign().isEmpty() && rest.startsWith(locale.negativeSign());
    if (negative)
        rest = rest.mid(locale.negativeSign().size());

    const std::optional<QString> digits = ungroupedDigits(rest, locale.groupSeparator());
    if (!digits || digits->isEmpty())
        return std::nullopt;
    qlonglong value = 0;
    for (const QChar c : *digits) {
        if (!isAsciiDigit(c))
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        // Reading stops once the value passes 2147483648, the smallest int's magnitude, so long
        // input cannot overflow qlonglong. The final check still refuses a positive 2147483648.
        if (value > qlonglong(std::numeric_limits<int>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return std::nullopt;
    return static_cast<int>(value);
}

QString dateTimeText(const yomikura::LocalDateTime& time)
{
    const QDate date(time.year, time.month, time.day);
    const QTime clock(time.hour, time.minute, time.second);
    // Written with the C locale, so no locale's digits or calendar come in.
    const QLocale fixed = QLocale::c();
    const QString dateText = fixed.toString(date, QStringLiteral("yyyy/MM/dd"));
    // Exactly midnight is written as the date alone.
    if (clock == QTime(0, 0, 0))
        return dateText;
    // "H" gives the hour without a leading zero, so 1:25:57 rather than 01:25:57.
    return dateText + QLatin1Char(' ') + fixed.toString(clock, QStringLiteral("H:mm:ss"));
}

} // namespace LocaleText
