/*
 * Checks LocaleText's three conversions against fixed expected strings. countText must group every
 * count by three with the locale's own group separator, even where the locale groups differently
 * or omits grouping. parseCount must read back exactly what countText writes and reject every
 * other form. dateTimeText reads the default locale, yet must write one fixed year/month/day form
 * in all of them. Each _data table feeds a slot that fetches one row and compares.
 */
#include "LocaleText.h"

#include "catalogue/CatalogueFile.h"

#include <QTest>

#include <limits>
#include <optional>

using namespace yomikura;

// Registered so that std::optional<int> and LocalDateTime can serve as QTest data column types.
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(LocalDateTime)

namespace {

// The locales shared by the tables. Several share the comma and differ only in their own grouping
// rules or number options.
const QLocale c = QLocale::c();
const QLocale us(QLocale::English, QLocale::UnitedStates);
const QLocale japan(QLocale::Japanese, QLocale::Japan);
const QLocale germany(QLocale::German, QLocale::Germany);
const QLocale france(QLocale::French, QLocale::France);
const QLocale spain(QLocale::Spanish, QLocale::Spain);
const QLocale poland(QLocale::Polish, QLocale::Poland);
const QLocale india(QLocale::English, QLocale::India);

// French groups with a narrow no-break space, Polish with a no-break space.
const QString narrowNbsp(QChar(0x202F));
const QString nbsp(QChar(0x00A0));

// Builds an expected string that holds invisible separators: each '_' in the pattern becomes the
// separator, so grouped("1_234", nbsp) gives 1, U+00A0, 234.
QString grouped(const char* pattern, const QString& separator)
{
    return QString::fromLatin1(pattern).replace(QLatin1Char('_'), separator);
}

} // namespace

// Counts grouped by three and read back; the update time in one fixed form.
class LocaleTextTest : public QObject
{
    Q_OBJECT

private slots:
    void countsAreGroupedByThreeInEveryLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        // The C locale leaves the separator out unless told otherwise.
        QTest::newRow("C 0") << c << 0 << "0";
        QTest::newRow("C 999") << c << 999 << "999";
        // Four digits is the first length to get a separator; 999 above stays bare.
        QTest::newRow("C 1000") << c << 1000 << "1,000";
        QTest::newRow("C 12345") << c << 12345 << "12,345";
        QTest::newRow("C 1234567") << c << 1234567 << "1,234,567";
        QTest::newRow("en_US 1234") << us << 1234 << "1,234";
        QTest::newRow("ja_JP 12345") << japan << 12345 << "12,345";
        QTest::newRow("de_DE 12345") << germany << 12345 << "12.345";
        // France uses U+202F, not the ordinary no-break space; the reading-back table rejects the
        // ordinary one.
        QTest::newRow("fr_FR 1234567") << france << 1234567 << grouped("1_234_567", narrowNbsp);
        // Spanish and Polish leave four digits ungrouped by their own rules.
        QTest::newRow("es_ES 1234") << spain << 1234 << "1.234";
        QTest::newRow("es_ES 12345") << spain << 12345 << "12.345";
        QTest::newRow("pl_PL 1234") << poland << 1234 << grouped("1_234", nbsp);
        // Indian English groups the digits above the thousands in twos.
        QTest::newRow("en_IN 1234567") << india << 1234567 << "1,234,567";
        // Under the locale's own two-digit rule this would be 1,00,000; groups of three give
        // 100,000.
        QTest::newRow("en_IN 100000") << india << 100000 << "100,000";
        // The extremes check that grouping covers all ten digits and that the minus sign of int's
        // minimum stays in front of the first group.
        QTest::newRow("C int max") << c << std::numeric_limits<int>::max() << "2,147,483,647";
        QTest::newRow("C int min") << c << std::numeric_limits<int>::min() << "-2,147,483,648";
        QTest::newRow("C -1234") << c << -1234 << "-1,234";
    }

    void countsAreGroupedByThreeInEveryLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(LocaleText::countText(count, locale), text);
    }

    // Setting OmitGroupSeparator on the locale has no effect: countText still inserts the
    // separator, so its output does not follow the locale's number options.
    void aLocaleThatOmitsTheSeparatorStillShowsIt()
    {
        QLocale locale(QLocale::English, QLocale::UnitedStates);
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        QCOMPARE(LocaleText::countText(12345, locale), QString("12,345"));
    }

    // One row per shared locale, tagged by its name, such as fr_FR.
    void everyCountReadsBack_data()
    {
        QTest::addColumn<QLocale>("locale");
        for (const QLocale& locale : {c, us, japan, germany, france, spain, poland, india})
            QTest::newRow(qPrintable(locale.name())) << locale;
    }

    // Round trip: every count, including zero, negatives and both int extremes, must come back
    // from parseCount as the same value after countText writes it in the row's locale.
    void everyCountReadsBack()
    {
        QFETCH(QLocale, locale);
        for (const int count :
             {0, 7, 999, 1000, 1234, 12345, 100000, 1234567, std::numeric_limits<int>::max(), -1, -1234,
              std::numeric_limits<int>::min()}) {
            const QString text = LocaleText::countText(count, locale);
            QCOMPARE(LocaleText::parseCount(text, locale), std::optional<int>(count));
        }
    }

    // Only the exact written form or plain ungrouped digits parse. Every rejected input yields an
    // empty optional, never a partial number.
    void readingBackAcceptsOnlyTheWrittenForm_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<int>>("count");
        const std::optional<int> none;
        QTest::newRow("plain digits") << us << "1234" << std::optional<int>(1234);
        QTest::newRow("plain digits, French") << france << "1234567" << std::optional<int>(1234567);
        QTest::newRow("zero") << germany << "0" << std::optional<int>(0);
        QTest::newRow("empty") << us << "" << none;
        QTest::newRow("separator alone") << us << "," << none;
        QTest::newRow("leading separator") << us << ",234" << none;
        QTest::newRow("trailing separator") << us << "1," << none;
        QTest::newRow("two separators") << us << "1,,234" << none;
        // Each group after the first must be exactly three digits, and the first one to three
        // digits, so 1,23, 1,2345 and 1234,567 all fail.
        QTest::newRow("group of two") << us << "1,23" << none;
        QTest::newRow("group of four") << us << "1,2345" << none;
        QTest::newRow("first group of four") << us << "1234,567" << none;
        // Two-digit grouping is refused even in en_IN, since countText writes that locale's
        // numbers in threes.
        QTest::newRow("Indian grouping") << india << "12,34,567" << none;
        // Only the row locale's own separator counts: in de_DE a comma is not read as grouping.
        QTest::newRow("another locale's separator") << germany << "1,234" << none;
        // French accepts neither a plain space nor U+00A0, only the narrow no-break space that
        // countText writes.
        QTest::newRow("plain space in French") << france << "1 234" << none;
        QTest::newRow("no-break space in French") << france << grouped("1_234", nbsp) << none;
        QTest::newRow("decimal part") << us << "1,234.0" << none;
        // Surrounding space, a plus sign or letters make the whole text invalid.
        QTest::newRow("space around") << us << " 1,234" << none;
        QTest::newRow("plus sign") << us << "+5" << none;
        QTest::newRow("letters") << us << "12a" << none;
        // Full-width digits are refused even in ja_JP.
        QTest::newRow("full-width digits") << japan << QString::fromUtf8("１２３") << none;
        // One past int's maximum must fail rather than wrap. The twenty-digit row is larger than
        // any 64-bit integer.
        QTest::newRow("past int max") << us << "2,147,483,648" << none;
        QTest::newRow("far past int max") << us << "99999999999999999999" << none;
        QTest::newRow("minus alone") << us << "-" << none;
    }

    void readingBackAcceptsOnlyTheWrittenForm()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        QFETCH(std::optional<int>, count);
        QCOMPARE(LocaleText::parseCount(text, locale), count);
    }

    void updateTimeHasOneFormInEveryLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<LocalDateTime>("time");
        QTest::addColumn<QString>("text");
        // Fields run year, month, day, hour, minute, second, as the expected strings show.
        const LocalDateTime early{2026, 12, 16, 1, 25, 57};
        const LocalDateTime afternoon{2024, 5, 6, 19, 0, 9};
        const LocalDateTime oneSecondPastMidnight{2024, 5, 6, 0, 0, 1};
        const LocalDateTime midnight{2024, 5, 6, 0, 0, 0};
        const LocalDateTime earlyYear{987, 1, 2, 3, 4, 5};
        const QLocale arabic(QLocale::Arabic, QLocale::Egypt);
        const QLocale thai(QLocale::Thai, QLocale::Thailand);
        // Arabic and Thai are added only here; every locale must yield the same strings.
        for (const QLocale& locale : {c, us, japan, germany, france, arabic, thai}) {
            // The QByteArray keeps the Latin-1 name alive for the %s of each addRow call.
            const QByteArray name = locale.name().toLatin1();
            // Expected form: yyyy/MM/dd, then an unpadded hour with two-digit minutes and seconds,
            // e.g. 1:25:57. The year is padded to four digits, so 987 gives 0987.
            QTest::addRow("%s early", name.constData()) << locale << early << "2026/12/16 1:25:57";
            QTest::addRow("%s afternoon", name.constData()) << locale << afternoon << "2024/05/06 19:00:09";
            QTest::addRow("%s past midnight", name.constData())
                << locale << oneSecondPastMidnight << "2024/05/06 0:00:01";
            // At exactly 0:00:00 the time part is dropped and only the date is written; one second
            // later the full time is written again.
            QTest::addRow("%s midnight", name.constData()) << locale << midnight << "2024/05/06";
            QTest::addRow("%s early year", name.constData()) << locale << earlyYear << "0987/01/02 3:04:05";
        }
    }

    void updateTimeHasOneFormInEveryLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(LocalDateTime, time);
        QFETCH(QString, text);
        // A default-constructed QLocale is the current default, kept here to restore it.
        const QLocale previous;
        QLocale::setDefault(locale);
        const QString written = LocaleText::dateTimeText(time);
        // Restored before the comparison, because a failing QCOMPARE returns from the slot and
        // would leave the row's locale as the default for later rows.
        QLocale::setDefault(previous);
        QCOMPARE(written, text);
    }
};

QTEST_MAIN(LocaleTextTest)
#include "LocaleTextTest.moc"
