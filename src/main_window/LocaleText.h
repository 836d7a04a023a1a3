#pragma once

#include <QLocale>
#include <QString>

namespace yomikura {
struct LocalDateTime;
}

// How the window writes numbers and times: in the user's locale.
namespace LocaleText {

// A count with its thousands grouped ("#,##0"): 12,345 where the separator is
// a comma. The group separator is shown even in locales that leave it out by
// default, such as the C locale.
QString countText(int count, const QLocale& locale = QLocale());

// The short date, a space and the long time without a time-zone name; the
// date alone when the time is exactly 00:00:00.
QString dateTimeText(const yomikura::LocalDateTime& time, const QLocale& locale = QLocale());

// The locale's long time format with every time-zone field taken out.
QString longTimeFormatWithoutZone(const QLocale& locale);

} // namespace LocaleText
