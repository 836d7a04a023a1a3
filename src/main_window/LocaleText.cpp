#include "LocaleText.h"

#include "catalogue/CatalogueFile.h"

#include <QDate>
#include <QTime>

namespace LocaleText {

QString countText(int count, const QLocale& locale)
{
    QLocale grouped = locale;
    grouped.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return grouped.toString(count);
}

QString dateTimeText(const yomikura::LocalDateTime& time, const QLocale& locale)
{
    const QDate date(time.year, time.month, time.day);
    const QTime clock(time.hour, time.minute, time.second);
    const QString dateText = locale.toString(date, QLocale::ShortFormat);
    if (clock == QTime(0, 0, 0)) {
        return dateText;
    }
    return dateText + QLatin1Char(' ') + locale.toString(clock, longTimeFormatWithoutZone(locale));
}

QString longTimeFormatWithoutZone(const QLocale& locale)
{
    // Qt writes the zone as a run of unquoted 't'; quoted text is literal.
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString kept;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
        }
        if (!quoted && c == QLatin1Char('t')) {
            continue;
        }
        kept.append(c);
    }
    return kept.simplified();
}

} // namespace LocaleText
