/*
 * Checks how CellText cuts a string to a pixel width. Text that fits comes back unchanged. At any
 * narrower width the result is the longest start made of whole characters, followed by an
 * ellipsis. When there is no room at all, the ellipsis stands alone. Drawing a cell must paint
 * exactly what drawing the fitted string in the cell's text area paints. Widths are measured with
 * QFontMetricsF in the application font, and cells are widened by 2 * kInset to give a text area
 * of a chosen width.
 */
#include "main_window/CellText.h"

#include <QApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>
#include <functional>

namespace {

const QChar kEllipsis(0x2026);

qreal advance(const QString& text, const QFont& font)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

int wholeWidth(const QString& text, const QFont& font)
{
    // Rounds up, so an advance of 80.3 gives 81, which is never narrower than the text.
    return static_cast<int>(std::ceil(advance(text, font)));
}

// The characters in UTF-16 that come after the first code unit of what the
// reader sees as one character.
bool continuesACharacter(QChar c)
{
    // A low surrogate is the second half of a pair and a mark combines with the unit before it, so
    // cutting just before either would split a visible character.
    return c.isLowSurrogate() || c.isMark();
}

} // namespace

class CellTextTest : public QObject
{
    Q_OBJECT

private slots:
    void textThatFitsStaysWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("latin") << QStringLiteral("Natsume Soseki");
        QTest::newRow("japanese") << QStringLiteral("夏目漱石");
        // A string already ending in an ellipsis must come back as is when it fits, with no second
        // ellipsis added.
        QTest::newRow("ellipsis of its own") << QStringLiteral("続く…");
    }

    void textThatFitsStaysWhole()
    {
        QFETCH(QString, text);
        const QFont font = QApplication::font();
        QCOMPARE(CellText::fitted(text, font, wholeWidth(text, font)), text);
        QCOMPARE(CellText::fitted(text, font, wholeWidth(text, font) + 50), text);
        // The inset is added on both sides so the text area is exactly as wide as the text.
        const QRect cell(10, 10, wholeWidth(text, font) + 2 * CellText::kInset, 20);
        QVERIFY(!CellText::isCut(text, font, cell));
    }

    void cutTextIsTheLongestStartThatFits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("latin") << QStringLiteral("Wagahai wa neko de aru");
        QTest::newRow("japanese") << QStringLiteral("吾輩は猫である。名前はまだ無い。");
        // 𠮷 lies outside the basic plane: two UTF-16 code units each.
        QTest::newRow("surrogate pairs") << QString::fromUtf8("𠮷野𠮷𠮷野𠮷𠮷𠮷野");
        // é written as e and a combining acute accent.
        QTest::newRow("combining marks") << QString::fromUtf8("e\u0301e\u0301ae\u0301e\u0301e\u0301e\u0301");
        QTest::newRow("voiced kana marks") << QString::fromUtf8("か\u3099き\u3099く\u3099け\u3099こ\u3099");
    }

    // Every width narrower than the text, pixel by pixel.
    void cutTextIsTheLongestStartThatFits()
    {
        QFETCH(QString, text);
        const QFont font = QApplication::font();
        const int whole = wholeWidth(text, font);
        // Makes sure the loop below tries enough widths to reach cuts in the middle of the string.
        QVERIFY(whole > 20);
        // The cast truncates, so an advance of 80.3 tries widths 0 to 79, each of them narrower
        // than the whole text.
        for (int width = 0; width < static_cast<int>(advance(text, font)); ++width) {
            const QString cut = CellText::fitted(text, font, width);
            const QString context = QStringLiteral("width %1: %2").arg(width).arg(cut);
            QVERIFY2(cut.endsWith(kEllipsis), qPrintable(context));
            const QString start = cut.chopped(1);
            QVERIFY2(text.startsWith(start) && start.size() < text.size(), qPrintable(context));
            // The unit right after the kept start must begin a new character, so no surrogate pair
            // or base-and-mark is split.
            QVERIFY2(!continuesACharacter(text[start.size()]), qPrintable(context));
            // An empty start is exempt because the ellipsis alone may be wider than a very small
            // width.
            if (!start.isEmpty())
                QVERIFY2(advance(cut, font) <= width, qPrintable(context));
            // One more character would not have fitted.
            qsizetype next = start.size() + 1;
            // Takes in the whole next character, so for か followed by a voice mark, next advances
            // by two units.
            while (next < text.size() && continuesACharacter(text[next]))
                ++next;
            // Proves the start is the longest one: adding the next whole character plus the
            // ellipsis would overflow.
            QVERIFY2(advance(text.left(next) + kEllipsis, font) > width, qPrintable(context));

            const QRect cell(0, 0, width + 2 * CellText::kInset, 20);
            QVERIFY2(CellText::isCut(text, font, cell), qPrintable(context));
        }
    }

    void nothingFitsLeavesTheEllipsis()
    {
        const QFont font = QApplication::font();
        // Negative, zero and one-pixel widths all leave only the ellipsis.
        for (const int width : {-10, 0, 1})
            QCOMPARE(CellText::fitted(QStringLiteral("夏目漱石"), font, width), QString(kEllipsis));
    }

    void drawingCutsAsFittedSays()
    {
        const QFont font = QApplication::font();
        const QString text = QStringLiteral("吾輩は猫である。名前はまだ無い。");
        // Half the text width makes sure the drawn text has to be cut.
        const QRect cell(0, 0, wholeWidth(text, font) / 2, 24);
        const auto paint = [&](const std::function<void(QPainter&)>& draw) {
            // Both images start as the same white ARGB32 canvas, so any difference comes from the
            // drawing alone.
            QImage image(cell.size(), QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setPen(Qt::black);
            draw(painter);
            return image;
        };
        const QImage drawn = paint([&](QPainter& p) { CellText::draw(p, cell, text, font); });
        const QString expected = CellText::fitted(text, font, CellText::textArea(cell).width());
        const QImage cut = paint([&](QPainter& p) {
            p.setFont(font);
            p.drawText(CellText::textArea(cell), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, expected);
        });
        // QImage equality compares pixel by pixel, so the test fails on any glyph that differs.
        QCOMPARE(drawn, cut);
    }
};

QTEST_MAIN(CellTextTest)
#include "CellTextTest.moc"
