/*
 * Builds TForm1 over a throwaway program folder and checks what start-up shows and prepares before
 * the user can act: the catalogue's name, time and count, both grids' captions, widths and design
 * rows, the window's size, layout, fonts, accessible names, menus and timer, and the hidden work
 * folder. Tests that need a catalogue on disk call ProgramFolder::addCatalogue, build the form
 * with a RecordingDialogs that records message boxes instead of showing them, and call
 * finishStartUp before checking, because the catalogue is loaded after construction. Most checks
 * on dialogs read dialogs.messages, so an unexpected message box fails the test. Locks taken
 * through LibraryFolder and FileLock make start-up behave as if another running copy held the
 * folders.
 */
#include "LocaleText.h"
#include "WindowTestSupport.h"
#include "library/LibraryFolder.h"

#include <QAccessible>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QStyle>
#include <QTimer>

#include <fstream>
#include <optional>
#include <sstream>

using namespace yomikura;

namespace {

// Reads the whole file as raw bytes, so the line endings the program writes compare byte for byte;
// if the file cannot be opened, nothing is copied and the result is an empty string.
std::string readFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes in binary mode, so a CR LF in the test's text reaches the disk unchanged, as
// hidingKeepsTheOtherEntriesOfTheList needs.
void writeFile(const std::filesystem::path& file, const std::string& text)
{
    std::ofstream out(file, std::ios::binary);
    out << text;
}

// Only the modification time is changed, and start-up shows that time in Edit3. A QVERIFY inside
// this void helper returns from the helper alone, so a failure is recorded but the calling test
// keeps running.
void setModified(const QString& file, const QDateTime& time)
{
    QFile handle(file);
    QVERIFY(handle.open(QIODevice::ReadWrite));
    QVERIFY(handle.setFileTime(time, QFileDevice::FileModificationTime));
}

// StringGrid hands out UTF-8 bytes as a string_view, and a view need not end in a null byte, so
// the length is passed explicitly.
QString gridCell(const StringGrid& grid, int col, int row)
{
    const std::string_view text = grid.cell(col, row);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Captions of the seventeen catalogue columns in order; the result grid uses the first eight, as
// bothGridsCarryTheirCaptionsAndWidths checks.
const QStringList kCaptions = {
    "No",           "作者名",       "作品名",   "副題",         "公開日",       "最終更新日",
    "出版社",       "作品URL",      "作者かな", "作者カタカナ", "作者ローマ字", "作品かな",
    "作品カタカナ", "作品ローマ字", "副題かな", "副題カタカナ", "副題ローマ字",
};
// Pixel widths matched to kCaptions by index, so both lists must keep the same length and order.
const QList<int> kWidths = {50,  130, 200, 200, 100, 100, 200, 400, 150,
                            150, 150, 130, 150, 130, 130, 150, 130};

} // namespace

// Start-up: what the window shows and prepares before the user can act.
class StartupTest : public QObject
{
    Q_OBJECT

private slots:
    // A fixed English default locale makes any text formatted through QLocale's default come out
    // the same on every machine, whatever its own locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void withCatalogueShowsItsNameTimeAndCount()
    {
        ProgramFolder folder;
        folder.addCatalogue();
        // The hour set here is a single digit so the expected text in Edit3 can show how the hour
        // is formatted.
        setModified(folder.cataloguePath(), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
        RecordingDialogs dialogs;
        TForm1 form(folder.path(), dialogs);
        finishStartUp(form);

        QVERIFY(dialogs.messages.empty());
        // An empty infoSw means start-up found the catalogue; the missing-catalogue case sets it
        // to "NG".
        QVERIFY(form.infoSw().isEmpty());
        QCOMPARE(form.findChild<QLineEdit*>("Edit1")->text(), QString("list_person_all_extended_utf8.csv"));
        // The hour appears without a leading zero, while minutes and seconds keep two digits each.
        QCOMPARE(form.findChild<QLineEdit*>("Edit3")->text(), QString("2024/05/06 7:08:09"));
        QCOMPARE(form.findChild<QLineEdit*>("Edit5")->text(), QString("57"));
        QVERIFY(form.findChild<QLineEdit*>("Edit6")->text().isEmpty());
        // Row 0 of the grid holds the captions, so a fully loaded catalogue has kSampleWorks data
        // rows plus one.
        QCOMPARE(form.catalogueGrid().rowCount(), kSampleWorks + 1);
        // Both the first and the last data row are checked, so both ends of the sample are known
        // to have loaded.
        QCOMPARE(gridCell(form.catalogueGrid(), 0, 1), QString("059898"));
        QCOMPARE(gridCell(form.catalogueGrid(), 1, kSampleWorks), QString("芥川竜之介"));
        // The view's model leaves out the caption row, so it reports one row fewer than the grid.
        QCOMPARE(form.findChild<StringGridView*>("StringGrid2")->model()->rowCount(), kSampleWorks);
        // The result grid holds nothing but its caption row until a list command fills it.
        QCOMPARE(form.resultGrid().rowCount(), 1);
    }

    void aCatalogueDatedAtMidnightShowsTheDateAlone()
    {
        ProgramFolder folder;
        folder.addCatalogue();
        // Exactly 0:00:00 is used because the expected text then drops the time part completely.
        setModified(folder.cataloguePath(), QDateTime(QDate(2024, 12, 31), QTime(0, 0, 0)));
        RecordingDialogs dialogs;
        TForm1 form(folder.path(), dialogs);
        finishStartUp(form);

        QCOMPARE(form.findChild<QLineEdit*>("Edit3")->text(), QString("2024/12/31"));
    }

    // The window is shown first; the missing-catalogue message comes over
    // it, so the 再取得 button it names is in sight.
    void withoutCatalogueTheMessageComesOverTheShownWindow()
    {
        ProgramFolder folder;
        RecordingDialogs dialogs;
        bool windowShownAtMessage = false;
        // onShow runs while a message is being shown; it looks through the top-level widgets for a
        // visible TForm1, so the flag records whether the window was already on screen when the
        // message came.
        dialogs.onShow = [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                const bool isShownWindow = qobject_cast<TForm1*>(widget) != nullptr && widget->isVisible();
                windowShownAtMessage = windowShownAtMessage || isShownWindow;
            }
        };
        TForm1 form(folder.path(), dialogs);
        // Construction alone raises no message, which shows the catalogue check runs later than
        // the constructor.
        QVERIFY(dialogs.messages.empty());
        form.show();
        // QTRY_COMPARE keeps the event loop running until the message arrives, because it comes
        // after show() rather than during it.
        QTRY_COMPARE(dialogs.messages.size(), std::size_t(1));

        QCOMPARE(dialogs.messages[0].caption, QString("青空文庫"));
        QCOMPARE(dialogs.messages[0].text,
                 QString("作家別作品一覧情報ファイルが存在しません。\r\n再取得してください・・・"));
        QCOMPARE(dialogs.messages[0].icon, Dialogs::Icon::Error);
        QVERIFY(windowShownAtMessage);
        // A missing catalogue is recorded as "NG" in infoSw.
        QCOMPARE(form.infoSw(), QString("NG"));
    }

    // The catalogue loads behind the shown window: built, the window holds
    // the design rows; the grid is filled once the event loop has run the
    // load, and a command given meanwhile is dropped.
    void theCatalogueLoadsAfterTheWindowIsShown()
    {
        ProgramFolder folder;
        folder.addCatalogue();
        RecordingDialogs dialogs;
        TForm1 form(folder.path(), dialogs);
        // Right after construction the form is still starting up and the catalogue has not been
        // read yet.
        QVERIFY(form.startingUp());
        // Ten rows are the design rows: the caption row and nine empty rows, as
        // withoutCatalogueTheGridsKeepTheirDesignRows checks.
        QCOMPARE(form.catalogueGrid().rowCount(), 10);
        QSignalSpy finished(&form, &TForm1::startUpFinished);
        // A search given before the load finishes must be dropped; the single caption row left in
        // the result grid afterwards is the proof.
        form.findChild<QLineEdit*>("Edit2")->setText("芥川");
        form.findChild<QPushButton*>("Button2")->click();
        form.show();
        // wait() waits for a new emission only, so an emission that already happened is accepted
        // through the count.
        QVERIFY(finished.count() == 1 || finished.wait());
        QVERIFY(!form.startingUp());
        QCOMPARE(form.catalogueGrid().rowCount(), kSampleWorks + 1);
        QCOMPARE(form.findChild<QLineEdit*>("Edit5")->text(), QString("57"));
        QCOMPARE(form.resultGrid().rowCount(), 1);
        QVERIFY(dialogs.messages.empty());
    }

    void withoutCatalogueTheGridsKeepTheirDesignRows()
    {
        WindowUnderTest window(false);
        const StringGrid& catalogue = window.form->catalogueGrid();

        // Rows 1 to 9 of the design grid must be empty, not just present.
        QCOMPARE(catalogue.rowCount(), 10);
        for (int row = 1; row < catalogue.rowCount(); ++row) {
            for (int col = 0; col < catalogue.colCount(); ++col) {
                QVERIFY(catalogue.cell(col, row).empty());
            }
        }
        // Nine data rows in the view match the ten grid rows less the caption row.
        QCOMPARE(window.catalogueView()->model()->rowCount(), 9);
        QCOMPARE(window.form->resultGrid().rowCount(), 1);
        // The four display boxes stay blank when there is no catalogue to describe.
        for (const char* box : {"Edit1", "Edit3", "Edit5", "Edit6"}) {
            QVERIFY2(window.control<QLineEdit>(box)->text().isEmpty(), box);
        }
    }

    void bothGridsCarryTheirCaptionsAndWidths()
    {
        WindowUnderTest window(false);
        // The catalogue grid's caption row, the view's column widths and the model's header data
        // must all agree with the same index in kCaptions and kWidths.
        for (int col = 0; col < kCaptions.size(); ++col) {
            QCOMPARE(gridCell(window.form->catalogueGrid(), col, 0), kCaptions[col]);
            QCOMPARE(window.catalogueView()->colWidth(col), kWidths[col]);
            QCOMPARE(window.catalogueView()->model()->headerData(col, Qt::Horizontal).toString(),
                     kCaptions[col]);
        }
        // The result grid has eight columns and its captions and widths are the catalogue's first
        // eight.
        QCOMPARE(window.form->resultGrid().colCount(), 8);
        QCOMPARE(window.form->catalogueGrid().colCount(), 17);
        for (int col = 0; col < 8; ++col) {
            QCOMPARE(gridCell(window.form->resultGrid(), col, 0), kCaptions[col]);
            QCOMPARE(window.resultView()->colWidth(col), kWidths[col]);
        }
    }

    // The design size is where the window starts; its width changes like its
    // height.
    void theWindowHasItsCaptionAndDesignSizeAndResizes()
    {
        WindowUnderTest window;
        window.show();
        TForm1& form = *window.form;

        QCOMPARE(form.windowTitle(), QString("ヨミクラ"));
        // The window opens at its design size.
        QCOMPARE(form.size(), QSize(1004, 676));
        // A minimum width below the design width and an unbounded maximum let the width change as
        // freely as the height.
        QVERIFY(form.minimumWidth() < 1004);
        QCOMPARE(form.maximumWidth(), QWIDGETSIZE_MAX);

        form.resize(1300, 800);
        // QTRY_COMPARE is used because the window system may apply the new size only after some
        // events have been processed.
        QTRY_COMPARE(form.size(), QSize(1300, 800));
        form.resize(700, 500);
        QTRY_COMPARE(form.size(), QSize(700, 500));
    }

    void theMessageListTakesNoRoomAndTheResultGridSelectsWholeRows()
    {
        WindowUnderTest window;
        window.show();
        // The message list starts with no height and takes room only when it has lines to show.
        QCOMPARE(window.control<QListWidget>("ListBox1")->height(), 0);
        QCOMPARE(window.resultView()->selectionBehavior(), QAbstractItemView::SelectRows);
        // The selection is the marks, several rows of them.
        QCOMPARE(window.resultView()->selectionMode(), QAbstractItemView::MultiSelection);
        // -1 means no row of the result grid has been selected yet.
        QCOMPARE(window.form->lastSelectedRow(), -1);
        QVERIFY(window.form->selectedRows().empty());
        QCOMPARE(window.form->grid1Cnt(), 0);
        QCOMPARE(window.form->grid2Cnt(), 0);
    }

    void controlsSitWhereTheLayoutPutsThem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        // Each rectangle is relative to the widget's parent, as QWidget::geometry is. Going down
        // the window, Panel1 covers 0 to 132, ProgressBar1 covers 132 to 152, and Panel2 covers
        // 152 to 676, which is the design height of the window.
        QTest::newRow("Panel1") << "Panel1" << QRect(0, 0, 1004, 132);
        QTest::newRow("Panel3") << "Panel3" << QRect(1, 1, 109, 130);
        QTest::newRow("Image1") << "Image1" << QRect(2, 2, 105, 104);
        QTest::newRow("Panel10") << "Panel10" << QRect(2, 106, 105, 22);
        QTest::newRow("Panel4") << "Panel4" << QRect(110, 1, 893, 130);
        QTest::newRow("Edit1") << "Edit1" << QRect(126, 14, 382, 25);
        QTest::newRow("Edit3") << "Edit3" << QRect(576, 14, 220, 25);
        QTest::newRow("Button1") << "Button1" << QRect(806, 14, 74, 25);
        QTest::newRow("Panel6") << "Panel6" << QRect(1, 55, 122, 54);
        QTest::newRow("Edit5") << "Edit5" << QRect(56, 2, 59, 23);
        QTest::newRow("Edit6") << "Edit6" << QRect(56, 0, 60, 23);
        QTest::newRow("Edit2") << "Edit2" << QRect(178, 68, 140, 25);
        QTest::newRow("Button2") << "Button2" << QRect(320, 67, 57, 26);
        QTest::newRow("Edit4") << "Edit4" << QRect(428, 68, 148, 25);
        QTest::newRow("Button5") << "Button5" << QRect(578, 68, 52, 26);
        QTest::newRow("Button3") << "Button3" << QRect(664, 56, 116, 27);
        QTest::newRow("Button6") << "Button6" << QRect(664, 84, 116, 25);
        QTest::newRow("Button4") << "Button4" << QRect(806, 66, 75, 30);
        QTest::newRow("Panel7") << "Panel7" << QRect(1, 109, 891, 20);
        QTest::newRow("ProgressBar1") << "ProgressBar1" << QRect(0, 132, 1004, 20);
        QTest::newRow("Panel2") << "Panel2" << QRect(0, 152, 1004, 524);
    }

    void controlsSitWhereTheLayoutPutsThem()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        // Each data row builds and shows a window of its own, so every rectangle is measured after
        // layout at the 1004 x 676 design size.
        WindowUnderTest window;
        window.show();
        auto* widget = window.form->findChild<QWidget*>(name);
        QVERIFY(widget);
        QCOMPARE(widget->geometry(), geometry);
    }

    void theSplitterSizesTheCatalogueGridAlone()
    {
        WindowUnderTest window;
        window.show();
        auto* splitter = window.control<QSplitter>("Splitter1");
        // A handle width of 6 is part of the layout; with another width the catalogue grid's 114
        // pixels would come out different.
        QCOMPARE(splitter->handleWidth(), 6);
        QCOMPARE(window.catalogueView()->height(), 114);

        // The second size given to the splitter is the catalogue grid's, which is why its height
        // becomes 260.
        splitter->setSizes({250, 260});
        QTRY_COMPARE(window.catalogueView()->height(), 260);
        // The window grows by 124 pixels while the catalogue grid stays at 260, so the splitter
        // gives all extra height to its first pane.
        window.form->resize(1004, 800);
        QTRY_COMPARE(window.form->height(), 800);
        QCOMPARE(window.catalogueView()->height(), 260);
    }

    void captionsAndFonts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        // A height of 0 means the widget keeps the application's default font size, checked
        // through resolved font information.
        QTest::addColumn<int>("fontHeight"); // 0: the default size
        QTest::newRow("Panel10") << "Panel10"
                                 << "Ver1.01" << 0;
        QTest::newRow("Label4") << "Label4"
                                << "作家別作品一覧" << 13;
        QTest::newRow("Label1") << "Label1"
                                << "更新日時" << 13;
        QTest::newRow("Button1") << "Button1"
                                 << "再取得" << 15;
        QTest::newRow("Panel8") << "Panel8"
                                << " 総件数：" << 13;
        QTest::newRow("Panel9") << "Panel9"
                                << " 抽出数：" << 13;
        QTest::newRow("Label2") << "Label2"
                                << "作家名" << 13;
        QTest::newRow("Button2") << "Button2"
                                 << "検索" << 15;
        QTest::newRow("Label3") << "Label3"
                                << "作品名" << 13;
        QTest::newRow("Button5") << "Button5"
                                 << "検索" << 15;
        QTest::newRow("Button3") << "Button3"
                                 << "１年以内公開作品" << 13;
        QTest::newRow("Button6") << "Button6"
                                 << "１年以内更新作品" << 13;
        QTest::newRow("Button4") << "Button4"
                                 << "終\u3000了" << 15;
        QTest::newRow("Panel7")
            << "Panel7"
            << "ダブルクリックで本を選択後、右クリックの「書庫格納」選択でプログラムと同じフォルダにある青空"
               "文庫に本を格納します。"
            << 0;
    }

    void captionsAndFonts()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(int, fontHeight);
        WindowUnderTest window;
        auto* widget = window.form->findChild<QWidget*>(name);
        QVERIFY(widget);
        // The text is read through the generic "text" property, so labels, buttons and panels are
        // all compared the same way.
        const QString text = widget->property("text").toString();
        QCOMPARE(text, caption);
        const QFont font = widget->font();
        if (fontHeight > 0) {
            QCOMPARE(font.pixelSize(), fontHeight);
        } else {
            // A font without a pixel size set reports -1 from QFont::pixelSize, so the default
            // case compares the sizes the fonts resolve to.
            QCOMPARE(QFontInfo(font).pixelSize(), QFontInfo(QApplication::font()).pixelSize());
        }
        // The family is read from QFontInfo, so it is the font actually matched and not just the
        // one requested.
        QCOMPARE(QFontInfo(font).family(), QString("Noto Sans CJK JP"));
        // No character of the caption may fall back to an empty box.
        const QFontMetrics metrics(font);
        // Each character is checked as a full UCS-4 code point, so characters outside the basic
        // plane are tested whole; a failing code point is printed in hex.
        for (const uint character : text.toUcs4()) {
            QVERIFY2(metrics.inFontUcs4(character), qPrintable(QString::number(character, 16)));
        }
    }

    void panelsOfTheTopAreaUseTheirFontHeights()
    {
        WindowUnderTest window;
        // Panel1 is set to 16 pixels; the edit boxes inside it set 13 for themselves.
        QCOMPARE(window.control<QWidget>("Panel1")->font().pixelSize(), 16);
        QCOMPARE(window.control<QWidget>("Edit1")->font().pixelSize(), 13);
        QCOMPARE(window.control<QWidget>("Edit2")->font().pixelSize(), 13);
        QCOMPARE(window.control<QWidget>("Edit4")->font().pixelSize(), 13);
        // The default-size boxes do not take the panel's 16 pixels.
        QVERIFY(window.control<QWidget>("Edit5")->font().pixelSize() != 16);
        QVERIFY(window.control<QWidget>("Edit6")->font().pixelSize() != 16);
        QCOMPARE(window.control<QWidget>("Panel3")->palette().color(QPalette::Window), QColor(3, 233, 252));
        QCOMPARE(window.control<QWidget>("Panel10")->palette().color(QPalette::Window), QColor(Qt::white));
    }

    void displayBoxesAreReadOnly()
    {
        WindowUnderTest window;
        for (const char* name : {"Edit1", "Edit3", "Edit5", "Edit6"}) {
            auto* box = window.control<QLineEdit>(name);
            QVERIFY2(box->isReadOnly(), name);
            // Only the horizontal bits of the alignment are compared, so any vertical alignment
            // passes.
            QCOMPARE(box->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        }
        // ClickFocus means these boxes take focus from a mouse click only, never from Tab.
        QCOMPARE(window.control<QLineEdit>("Edit1")->focusPolicy(), Qt::ClickFocus);
        QCOMPARE(window.control<QLineEdit>("Edit3")->focusPolicy(), Qt::ClickFocus);
        // The two search inputs are the only editable boxes in this group.
        QVERIFY(!window.control<QLineEdit>("Edit2")->isReadOnly());
        QVERIFY(!window.control<QLineEdit>("Edit4")->isReadOnly());
    }

    void everyControlHasAJapaneseAccessibleName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("accessibleName");
        QTest::newRow("Edit1") << "Edit1"
                               << "作家別作品一覧";
        QTest::newRow("Edit2") << "Edit2"
                               << "作家名";
        QTest::newRow("Edit3") << "Edit3"
                               << "更新日時";
        QTest::newRow("Edit4") << "Edit4"
                               << "作品名";
        QTest::newRow("Edit5") << "Edit5"
                               << "総件数";
        QTest::newRow("Edit6") << "Edit6"
                               << "抽出数";
        QTest::newRow("Button1") << "Button1"
                                 << "再取得";
        // Button2 and Button5 share the same caption and font size, so only their accessible names
        // let a screen reader tell the two searches apart.
        QTest::newRow("Button2") << "Button2"
                                 << "作家名を検索";
        QTest::newRow("Button5") << "Button5"
                                 << "作品名を検索";
        QTest::newRow("Button3") << "Button3"
                                 << "１年以内公開作品";
        QTest::newRow("Button6") << "Button6"
                                 << "１年以内更新作品";
        QTest::newRow("StringGrid1") << "StringGrid1"
                                     << "抽出結果";
        QTest::newRow("StringGrid2") << "StringGrid2"
                                     << "作家別作品一覧表";
    }

    void everyControlHasAJapaneseAccessibleName()
    {
        QFETCH(QString, name);
        QFETCH(QString, accessibleName);
        WindowUnderTest window;
        auto* widget = window.form->findChild<QWidget*>(name);
        QVERIFY(widget);
        QCOMPARE(widget->accessibleName(), accessibleName);
    }

    void noControlLacksAnAccessibleName()
    {
        WindowUnderTest window;
        // The list holds 34 object names; findChild<QWidget*> also finds the two popup menus,
        // because QMenu is a widget.
        const QStringList controls = {
            "Panel1",   "Panel2",    "Panel3",      "Panel4",      "Panel5",     "Panel6",     "Panel7",
            "Panel8",   "Panel9",    "Panel10",     "Image1",      "Label1",     "Label2",     "Label3",
            "Label4",   "Edit1",     "Edit2",       "Edit3",       "Edit4",      "Edit5",      "Edit6",
            "Button1",  "Button2",   "Button3",     "Button4",     "Button5",    "Button6",    "ProgressBar1",
            "ListBox1", "Splitter1", "StringGrid1", "StringGrid2", "PopupMenu1", "PopupMenu2",
        };
        for (const QString& name : controls) {
            auto* widget = window.form->findChild<QWidget*>(name);
            QVERIFY2(widget, qPrintable(name));
            QVERIFY2(!widget->accessibleName().isEmpty(), qPrintable(name));
        }
    }

    void theContextMenusHoldTheirItemsAndPictures()
    {
        WindowUnderTest window;
        // One expected menu entry: its object name, its caption, and whether it must carry an
        // icon.
        struct Item
        {
            const char* name;
            QString caption;
            bool picture;
        };
        const std::vector<std::pair<const char*, std::vector<Item>>> menus = {
            {"PopupMenu1",
             {{"MenuItem1", "書庫格納", true},
              {"MenuItem3", "格納済み照合", true},
              // The library's own items have no picture of the nine.
              {"UpdateStoredItem1", "格納済み作品の更新", false},
              {"OpenWorkItem1", "作品を開く", false},
              {"OpenFolderItem1", "格納フォルダを開く", false},
              {"MenuItem5", "----------", false},
              {"MenuItem4", "作家名で検索", true},
              {"MenuItem9", "全件選択", true},
              {"MenuItem10", "選択解除", true},
              {"MenuItem8", "----------", false},
              {"MenuItem6", "最初に位置づけ", true},
              {"MenuItem7", "最後に位置づけ", true}}},
            {"PopupMenu2",
             {{"MenuItem2", "作家名で検索", true},
              {"UpdateStoredItem2", "格納済み作品の更新", false},
              {"OpenWorkItem2", "作品を開く", false},
              {"OpenFolderItem2", "格納フォルダを開く", false},
              {"MenuItem11", "----------", false},
              {"MenuItem12", "自動スクロール(高速)", true},
              {"MenuItem13", "自動スクロール(低速)", true}}},
        };
        for (const auto& [menuName, items] : menus) {
            auto* menu = window.control<QMenu>(menuName);
            const QList<QAction*> actions = menu->actions();
            // The action count is compared first, so a missing or extra action fails before the
            // item-by-item comparison.
            QCOMPARE(actions.size(), qsizetype(items.size()));
            // Actions are compared by position, so the order of the menu is checked along with its
            // contents.
            for (std::size_t i = 0; i < items.size(); ++i) {
                QAction* action = actions[qsizetype(i)];
                QCOMPARE(action->objectName(), QString(items[i].name));
                QCOMPARE(action->text(), items[i].caption);
                // The dashes are separators, which keyboard navigation passes.
                QCOMPARE(action->isSeparator(), items[i].caption == QString("----------"));
                // An icon is required exactly when picture is true, and forbidden otherwise.
                QCOMPARE(action->icon().isNull(), !items[i].picture);
            }
        }
        // The small icon size is asked of each menu's own style with the menu as the widget, so a
        // size set per menu is what gets measured: 48 pixels here, 46 for PopupMenu2.
        QCOMPARE(window.control<QMenu>("PopupMenu1")
                     ->style()
                     ->pixelMetric(QStyle::PM_SmallIconSize, nullptr, window.control<QMenu>("PopupMenu1")),
                 48);
        QCOMPARE(window.control<QMenu>("PopupMenu2")
                     ->style()
                     ->pixelMetric(QStyle::PM_SmallIconSize, nullptr, window.control<QMenu>("PopupMenu2")),
                 46);
    }

    void theMenuItemsAndButtonsAreReachedThroughTheAccessibilityTree()
    {
        WindowUnderTest window;
        QAccessibleInterface* menu =
            QAccessible::queryAccessibleInterface(window.control<QMenu>("PopupMenu1"));
        QVERIFY(menu);
        // The twelve accessible children are PopupMenu1's twelve actions, the two separators
        // included, so child 2 is the third item in the list above.
        QCOMPARE(menu->childCount(), 12);
        QCOMPARE(menu->child(0)->text(QAccessible::Name), QString("書庫格納"));
        QCOMPARE(menu->child(2)->text(QAccessible::Name), QString("格納済み作品の更新"));
        QCOMPARE(menu->child(11)->text(QAccessible::Name), QString("最後に位置づけ"));

        QAccessibleInterface* button =
            QAccessible::queryAccessibleInterface(window.control<QPushButton>("Button5"));
        QVERIFY(button);
        QCOMPARE(button->text(QAccessible::Name), QString("作品名を検索"));
        // The accessible name comes from the accessible name set on the button, not from its
        // shorter caption.
        QCOMPARE(button->role(), QAccessible::Button);
    }

    void thePicturesComeFromTheResources()
    {
        WindowUnderTest window;
        window.show();
        QVERIFY(!window.form->windowIcon().isNull());
        const QPixmap picture = window.control<QLabel>("Image1")->pixmap();
        QVERIFY(!picture.isNull());
        // The square picture fits the box of 105 x 104 with its proportions.
        QCOMPARE(picture.deviceIndependentSize().toSize(), QSize(104, 104));
    }

    void theDashItemsDoNothing()
    {
        WindowUnderTest window;
        // MenuItem9Click runs first and Edit2 is read after it, so the comparison below sees only
        // what the dash items change.
        window.form->MenuItem9Click();
        const QString before = window.control<QLineEdit>("Edit2")->text();
        for (const char* name : {"MenuItem5", "MenuItem8", "MenuItem11"}) {
            // Triggering the separators must leave every watched effect alone: no message, no
            // edited text, no selection and no timer.
            window.control<QAction>(name)->trigger();
        }
        QVERIFY(window.dialogs.messages.empty());
        QCOMPARE(window.control<QLineEdit>("Edit2")->text(), before);
        QVERIFY(window.form->selectedRows().empty());
        QVERIFY(!window.control<QTimer>("Timer1")->isActive());
    }

    void theTimerStartsStoppedAtFiftyMilliseconds()
    {
        WindowUnderTest window;
        auto* timer = window.control<QTimer>("Timer1");
        QVERIFY(!timer->isActive());
        // The timer's interval is fixed at 50 milliseconds even before anything has started it.
        QCOMPARE(timer->interval(), 50);
    }

    void theWorkFolderIsCreatedAndHidden()
    {
        WindowUnderTest window;
        QVERIFY(std::filesystem::is_directory(window.folder.workFolder()));
        // The list file must hold exactly "temp" and a newline, with nothing else around it.
        QCOMPARE(readFile(window.folder.libraryFolder() / ".hidden"), std::string("temp\n"));
    }

    void aSecondStartKeepsTheWorkFolderAndItsListEntry()
    {
        WindowUnderTest window;
        // Destroying the first form and calling start() again gives a second start-up over the
        // same folder.
        window.form.reset();
        // An existing list with "temp" between other entries and no final newline.
        writeFile(window.folder.libraryFolder() / ".hidden", "notes\ntemp\nother");

        window.start();
        QVERIFY(std::filesystem::is_directory(window.folder.workFolder()));
        // The file is unchanged byte for byte, so an entry already present is not appended again,
        // even though the last line has no newline.
        QCOMPARE(readFile(window.folder.libraryFolder() / ".hidden"), std::string("notes\ntemp\nother"));
    }

    // A run killed half-way leaves a partial archive or text in the work
    // folder, a download of the catalogue its staging folder: start-up
    // clears both, unless another copy of the program is at work on them.
    void startUpClearsWhatAKilledRunLeft_data()
    {
        QTest::addColumn<bool>("anotherCopyAtWork");
        QTest::newRow("alone") << false;
        QTest::newRow("another copy storing and fetching") << true;
    }

    void startUpClearsWhatAKilledRunLeft()
    {
        QFETCH(bool, anotherCopyAtWork);
        ProgramFolder folder;
        folder.addCatalogue();
        // A partial text inside the work folder and a partial catalogue inside the staging folder,
        // as a killed run would leave them.
        const std::filesystem::path partial = folder.workFolder() / "unpacked" / "work.txt";
        std::filesystem::create_directories(partial.parent_path());
        writeFile(partial, "half a te");
        const std::filesystem::path staging = folder.fsPath() / ".catalogue-download";
        std::filesystem::create_directories(staging);
        writeFile(staging / "list_person_all_extended_utf8.csv", "half a catalo");

        QVERIFY(std::filesystem::exists(partial) && std::filesystem::exists(staging));

        // Both locks are held until the test ends, so they cover the whole start-up below.
        std::optional<yomikura::FileLock> storing;
        std::optional<yomikura::FileLock> fetching;
        if (anotherCopyAtWork) {
            bool heldByAnother = false;
            storing = yomikura::LibraryFolder::tryLock(folder.libraryFolder());
            fetching = yomikura::FileLock::tryAcquireFolder(folder.fsPath(), &heldByAnother);
            // Both locks must be obtained, otherwise the row that expects the leftovers to stay
            // would test nothing.
            QVERIFY(storing && fetching);
        }
        RecordingDialogs dialogs;
        TForm1 form(folder.path(), dialogs);
        finishStartUp(form);

        // The leftovers survive exactly when another copy holds the locks, and are removed when
        // start-up runs alone.
        QCOMPARE(std::filesystem::exists(partial), anotherCopyAtWork);
        QCOMPARE(std::filesystem::exists(staging), anotherCopyAtWork);
        // The work folder itself must still exist after clearing, empty or not.
        QVERIFY(std::filesystem::is_directory(folder.workFolder()));
        // The start-up went on to load the catalogue as ever.
        QVERIFY(dialogs.messages.empty());
        QVERIFY(form.catalogueGrid().rowCount() > 1);
    }

    void hidingKeepsTheOtherEntriesOfTheList()
    {
        ProgramFolder folder;
        std::filesystem::create_directories(folder.libraryFolder());
        // An existing list with CR LF separators and no final newline.
        writeFile(folder.libraryFolder() / ".hidden", "notes\r\nold");
        RecordingDialogs dialogs;
        TForm1 form(folder.path(), dialogs);
        finishStartUp(form);
        // The old bytes stay as they were, CR LF included; because the file did not end in a
        // newline, one is added before "temp", which is then followed by a newline of its own.
        QCOMPARE(readFile(folder.libraryFolder() / ".hidden"), std::string("notes\r\nold\ntemp\n"));
    }

    void aFailingLoadIsReportedAndStartUpGoesOn()
    {
        // The catalogue's name stands for a file that exists but cannot be
        // read: reading the memory of a process from its start fails.
        ProgramFolder folder;
        std::filesystem::create_symlink("/proc/self/mem", toPath(folder.cataloguePath()));
        RecordingDialogs dialogs;
        TForm1 form(folder.path(), dialogs);
        finishStartUp(form);
        form.show();
        // The window must actually be exposed, so the checks below see a window that was fully
        // shown after the failed load.
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        // Exactly one message, and its caption is the program's title rather than the caption used
        // when the catalogue is missing.
        QCOMPARE(dialogs.messages.size(), std::size_t(1));
        QCOMPARE(dialogs.messages[0].caption, QString("ヨミクラ"));
        QCOMPARE(dialogs.messages[0].icon, Dialogs::Icon::Error);
        QVERIFY(!dialogs.messages[0].text.isEmpty());
        // The failed load leaves the ten design rows in place, with nothing partly filled.
        QCOMPARE(form.catalogueGrid().rowCount(), 10);
        // The other start-up steps still take place after the failure: design size, collapsed
        // message list, row selection, no selected row and the work folder.
        QCOMPARE(form.size(), QSize(1004, 676));
        QCOMPARE(form.findChild<QListWidget*>("ListBox1")->height(), 0);
        QCOMPARE(form.findChild<StringGridView*>("StringGrid1")->selectionBehavior(),
                 QAbstractItemView::SelectRows);
        QCOMPARE(form.lastSelectedRow(), -1);
        QVERIFY(std::filesystem::is_directory(folder.workFolder()));
    }
};

// QTEST_MAIN creates the application these widget tests need and runs each private slot in turn;
// the moc include is required because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(StartupTest)
#include "StartupTest.moc"
