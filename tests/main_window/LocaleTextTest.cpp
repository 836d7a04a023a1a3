#include "LocaleText.h"

#include "catalogue/CatalogueFile.h"

#include <QTest>

using namespace yomikura;

// Counts and times as the user's locale writes them.
class LocaleTextTest : public QObject
{
    Q_OBJECT

private slots:
    void countsAreGroupedByThousands_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        // The C locale leaves the separator out unless told otherwise.
        QTest::newRow("C 12345") << QLocale::c() << 12345 << "12,345";
        QTest::newRow("C 0") << QLocale::c() << 0 << "0";
        QTest::newRow("C 999") << QLocale::c() << 999 << "999";
        QTest::newRow("C 1000") << QLocale::c() << 1000 << "1,000";
        QTest::newRow("C 1234567") << QLocale::c() << 1234567 << "1,234,567";
        QTest::newRow("en_US 1234") << QLocale(QLocale::English, QLocale::UnitedStates) << 1234 << "1,234";
        QTest::newRow("ja_JP 12345") << QLocale(QLocale::Japanese, QLocale::Japan) << 12345 << "12,345";
        QTest::newRow("de_DE 12345") << QLocale(QLocale::German, QLocale::Germany) << 12345 << "12.345";
    }

    void countsAreGroupedByThousands()
    {
        QFETCH(QLocale, locale);
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(LocaleText::countText(count, locale), text);
    }

    void aLocaleThatOmitsTheSeparatorStillShowsIt()
    {
        QLocale locale(QLocale::English, QLocale::UnitedStates);
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        QCOMPARE(LocaleText::countText(12345, locale), QString("12,345"));
    }

    void timesShowTheShortDateAndTheLongTime_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<int>("second");
        QTest::addColumn<QString>("text");
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        const QLocale japan(QLocale::Japanese, QLocale::Japan);
        QTest::newRow("en_US") << us << 7 << 8 << 9 << "5/6/24 7:08:09 AM";
        QTest::newRow("en_US afternoon") << us << 19 << 0 << 0 << "5/6/24 7:00:00 PM";
        QTest::newRow("en_US one second past midnight") << us << 0 << 0 << 1 << "5/6/24 12:00:01 AM";
        QTest::newRow("en_US midnight") << us << 0 << 0 << 0 << "5/6/24";
        QTest::newRow("ja_JP") << japan << 7 << 8 << 9 << "2024/05/06 7時08分09秒";
        QTest::newRow("ja_JP midnight") << japan << 0 << 0 << 0 << "2024/05/06";
    }

    void timesShowTheShortDateAndTheLongTime()
    {
        QFETCH(QLocale, locale);
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(int, second);
        QFETCH(QString, text);
        QCOMPARE(LocaleText::dateTimeText(LocalDateTime{2024, 5, 6, hour, minute, second}, locale), text);
    }

    void noLocaleWritesATimeZone_data()
    {
        QTest::addColumn<QLocale>("locale");
        for (const QLocale::Language language :
             {QLocale::C, QLocale::English, QLocale::Japanese, QLocale::German, QLocale::French,
              QLocale::Chinese, QLocale::Korean}) {
            const QLocale locale(language);
            QTest::newRow(qPrintable(locale.name())) << locale;
        }
    }

    void noLocaleWritesATimeZone()
    {
        QFETCH(QLocale, locale);
        const QString format = LocaleText::longTimeFormatWithoutZone(locale);
        QVERIFY2(!format.contains(QLatin1Char('t')), qPrintable(format));
        QVERIFY(format.contains(QLatin1Char('s')));
        QCOMPARE(format, format.trimmed());
    }
};

QTEST_MAIN(LocaleTextTest)
#include "LocaleTextTest.moc"
