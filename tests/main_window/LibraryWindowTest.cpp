/*
 * Exercises the main window's library features through WindowUnderTest. Each test writes a text
 * under the library folder and starts the window so that start-up adopts it. It then checks the
 * row signs in the catalogue and result grids, the messages the test dialogs recorded and the URLs
 * handed to a replaceable opener. Context menus are driven as assistive technology would drive
 * them: a context-menu signal is emitted on a grid view, and items are found and pressed through
 * the accessibility tree. Posted meta-calls are then flushed, so the command has finished before
 * anything is asserted.
 */
#include "WindowTestSupport.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleTableInterface>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>

#include <fstream>
#include <string>
#include <vector>

using namespace yomikura;

namespace {

namespace fs = std::filesystem;

// 芥川竜之介's 秋 and アグニの神 in the window's sample catalogue.
constexpr const char* kAki = "000016";
constexpr const char* kAgni = "000015";

// Missing parent folders are created first, so a file deep under the library folder can be
// written. The stream is binary, so the bytes go in unchanged. The temporary stream closes at the
// end of the statement, so the file is complete before the caller goes on.
void write(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// The place where the tests store 秋 and expect the window to find it: a folder named after the
// author, directly under the library folder.
fs::path akiText(const ProgramFolder& folder)
{
    return folder.libraryFolder() / "芥川竜之介" / "秋.txt";
}

// Scanning starts at row 1 because row 0 of a StringGrid holds the captions. Column 0 is compared
// exactly with the No. given. The first match is returned, or -1 when no row holds it.
int rowOf(const StringGrid& grid, const std::string& no)
{
    for (int row = 1; row < grid.rowCount(); ++row) {
        if (grid.cell(0, row) == no) {
            return row;
        }
    }
    return -1;
}

// The accessible item of a menu that a screen reader finds by its name.
QAccessibleInterface* menuItem(QMenu* menu, const QString& name)
{
    // If no accessible interface is found, the loop guard stops at once and nullptr is returned.
    // Only direct children of the menu are searched.
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(menu);
    for (int i = 0; tree && i < tree->childCount(); ++i) {
        QAccessibleInterface* item = tree->child(i);
        // The accessible name must equal the given text exactly, and the first matching item wins.
        if (item->text(QAccessible::Name) == name) {
            return item;
        }
    }
    return nullptr;
}

} // namespace

// The reader's library in the window: signs, the record told of when
// damaged, the list of stored works that want storing again, and opening a
// stored work.
class LibraryWindowTest : public QObject
{
    Q_OBJECT

private:
    // A window started over a library that holds 秋 already, stored before
    // the record existed: start-up adopts it.
    static void startWithAkiStored(WindowUnderTest& window, const std::string& text = "秋の本文")
    {
        // The text must be on disk before start(), because the adoption this helper depends on
        // happens during start-up.
        write(akiText(window.folder), text);
        window.start();
        window.show();
    }

    static void searchAuthor(WindowUnderTest& window, const char* author)
    {
        // Fills the author box and calls the Button2 handler directly, the same search the button
        // runs, so the result grid is refilled before this returns.
        window.control<QLineEdit>("Edit2")->setText(QString::fromUtf8(author));
        window.form->Button2Click();
    }

    // Opens a grid's context menu over a row, as a right-click there does.
    static QMenu* openMenu(WindowUnderTest& window, StringGridView* view, const char* menuName, int row)
    {
        auto* menu = window.control<QMenu>(menuName);
        // The row's point is mapped from viewport to global coordinates, and the row and a Pointer
        // trigger go with it, so the window handles it as it would a right-click on that row.
        emit view->gridContextMenuRequested(view->viewport()->mapToGlobal(rowPoint(*view, row)), row,
                                            StringGridView::MenuTrigger::Pointer);
        // The menu shows at once; its items are set as it opens.
        return menu;
    }

    // Presses an item through the accessibility tree; the command it posts
    // runs from the event loop, here to its end.
    static void press(WindowUnderTest& window, QMenu* menu, const QString& name)
    {
        QAccessibleInterface* item = menuItem(menu, name);
        QVERIFY2(item, qPrintable(name));
        // The item must offer the press action; otherwise the test fails here before anything is
        // invoked.
        QVERIFY(item->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // The menu is closed so that it is not left open when the next openMenu shows it again.
        menu->close();
        // Only MetaCall events addressed to the form are delivered, so other posted events stay
        // queued.
        QCoreApplication::sendPostedEvents(window.form.get(), QEvent::MetaCall);
    }

private slots:
    // Runs before every test function, pinning the default locale so that locale-dependent text is
    // the same on every machine.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void aStoredWorkIsSignedFromStartUpInBothGrids()
    {
        WindowUnderTest window;
        startWithAkiStored(window);
        // Signs are checked in the catalogue before any search: 秋 is Stored and アグニの神, which has
        // no text on disk, has none.
        const int row = rowOf(window.form->catalogueGrid(), kAki);
        QCOMPARE(window.catalogueView()->rowSign(row), RowSign::Stored);
        QCOMPARE(window.catalogueView()->rowSign(rowOf(window.form->catalogueGrid(), kAgni)), RowSign::None);

        searchAuthor(window, "芥川竜之介");
        const int listed = rowOf(window.form->resultGrid(), kAki);
        QVERIFY(listed > 0);
        QCOMPARE(window.resultView()->rowSign(listed), RowSign::Stored);
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(window.resultView());
        // Accessible table rows count from the first data row, so grid row N is table row N - 1.
        // For example, grid row 3 is table row 2. Column 1's description is what a screen reader
        // speaks, and it must end with the stored sign's words.
        const QString heard = table->tableInterface()->cellAt(listed - 1, 1)->text(QAccessible::Description);
        QVERIFY2(heard.endsWith(QStringLiteral("格納済み")), qPrintable(heard));
        // A clean start-up with a readable or absent record shows no message.
        QVERIFY(window.dialogs.messages.empty());
    }

    void aDamagedRecordIsMovedAsideAndToldOnce()
    {
        WindowUnderTest window;
        // 4096 bytes of 'x' stand where the record lives, so start-up cannot read it as a
        // database.
        write(window.folder.libraryFolder() / ".yomikura.sqlite3", std::string(4096, 'x'));
        startWithAkiStored(window);

        QCOMPARE(window.dialogs.messages.size(), std::size_t{1});
        const auto& told = window.dialogs.messages[0];
        QCOMPARE(told.caption, QString("ヨミクラ"));
        QCOMPARE(told.icon, Dialogs::Icon::Information);
        const QString head = QStringLiteral("書庫の記録が壊れていたため、作り直しました。\r\n壊れた記録は ");
        const QString tail = QStringLiteral(" として残してあります。");
        QVERIFY2(told.text.startsWith(head) && told.text.endsWith(tail), qPrintable(told.text));
        // The kept name is whatever lies between the fixed head and tail. Its length is the
        // message length minus both, and it must begin with the record's own name.
        const QString kept = told.text.mid(head.size(), told.text.size() - head.size() - tail.size());
        QVERIFY(kept.startsWith(QStringLiteral(".yomikura.sqlite3.")));
        // A file of the same 4096 bytes under that name in the library folder shows that the
        // damaged record was moved aside, not rewritten.
        QCOMPARE(fs::file_size(window.folder.libraryFolder() / toPath(kept)), std::uintmax_t{4096});
        // Rebuilt by adoption: the stored work is known again.
        QCOMPARE(window.catalogueView()->rowSign(rowOf(window.form->catalogueGrid(), kAki)), RowSign::Stored);

        // The next look finds the new record and says nothing more.
        searchAuthor(window, "芥川竜之介");
        // The count of one in the second message shows that the rebuilt record knows 秋 again.
        // Exactly two messages means the damage notice was not repeated.
        window.choose("MenuItem3");
        QCOMPARE(window.dialogs.messages.size(), std::size_t{2});
        QCOMPARE(window.dialogs.messages[1].text,
                 QString("1件の作品が既にダウンロード済みです。\r\nこれら作品を抽出結果から除外しました。"));
    }

    // Each of the two context menus is paired with four changes to the stored 秋. Only the
    // unchanged case expects 秋 to stay off the update list.
    void theUpdateListNamesTheStoredWorksThatWantStoringAgain_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("listed");
        for (const char* menu : {"PopupMenu1", "PopupMenu2"}) {
            QTest::addRow("%s, unchanged", menu) << menu << "none" << false;
            QTest::addRow("%s, revised in the catalogue", menu) << menu << "revised" << true;
            QTest::addRow("%s, text altered", menu) << menu << "altered" << true;
            QTest::addRow("%s, text gone", menu) << menu << "gone" << true;
        }
    }

    void theUpdateListNamesTheStoredWorksThatWantStoringAgain()
    {
        QFETCH(QString, menu);
        QFETCH(QString, change);
        QFETCH(bool, listed);

        WindowUnderTest window;
        startWithAkiStored(window);
        searchAuthor(window, "芥川竜之介");
        // The catalogue row is looked up once, here, and is used both to make the change and to
        // check the sign afterwards.
        const int row = rowOf(window.form->catalogueGrid(), kAki);
        if (change == "revised") {
            // A new revision of the work: the catalogue's 最終更新日 moved on
            // since the text was taken in.
            window.form->catalogueGrid().setCell(5, row, "2030-01-01");
        } else if (change == "altered") {
            write(akiText(window.folder), "書き換えられた秋の本文");
        } else if (change == "gone") {
            fs::remove(akiText(window.folder));
        }

        const bool onResult = menu == "PopupMenu1";
        StringGridView* view = onResult ? window.resultView() : window.catalogueView();
        // The update item is pressed from row 1 of whichever grid the data row names, and the same
        // outcome is expected from both menus.
        press(window, openMenu(window, view, qPrintable(menu), 1), QStringLiteral("格納済み作品の更新"));

        const StringGrid& result = window.form->resultGrid();
        auto* extracted = window.control<QLineEdit>("Edit6");
        // A listed 秋 fills the result grid with a header and exactly one data row, equal column by
        // column to its catalogue row. The count box shows 1 and no message is shown.
        if (listed) {
            QCOMPARE(result.rowCount(), 2);
            for (int col = 0; col < result.colCount(); ++col) {
                QCOMPARE(result.cell(col, 1), window.form->catalogueGrid().cell(col, row));
            }
            QCOMPARE(extracted->text(), QString("1"));
            QVERIFY(window.dialogs.messages.empty());
        } else {
            // With nothing to list, only the header row remains, the count box reads 0 and a
            // single information message says so.
            QCOMPARE(result.rowCount(), 1);
            QCOMPARE(extracted->text(), QString("0"));
            QCOMPARE(window.dialogs.messages.size(), std::size_t{1});
            QCOMPARE(window.dialogs.messages[0].caption, QString("ヨミクラ"));
            QCOMPARE(window.dialogs.messages[0].text, QString("更新された格納済み作品はありません。"));
            QCOMPARE(window.dialogs.messages[0].icon, Dialogs::Icon::Information);
        }
        // The signs follow the look the list took.
        const RowSign expected = change == "none"      ? RowSign::Stored
                                 : change == "revised" ? RowSign::Updated
                                 : change == "gone"    ? RowSign::None
                                                       : RowSign::Stored;
        QCOMPARE(window.catalogueView()->rowSign(row), expected);
    }

    void aStoredWorkAndItsFolderOpenFromEitherGrid_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("folder");
        for (const char* menu : {"PopupMenu1", "PopupMenu2"}) {
            QTest::addRow("%s, 作品を開く", menu) << menu << "作品を開く" << false;
            QTest::addRow("%s, 格納フォルダを開く", menu) << menu << "格納フォルダを開く" << true;
        }
    }

    void aStoredWorkAndItsFolderOpenFromEitherGrid()
    {
        QFETCH(QString, menu);
        QFETCH(QString, item);
        QFETCH(bool, folder);

        WindowUnderTest window;
        std::vector<QUrl> opened;
        startWithAkiStored(window);
        // The opener records each URL instead of reaching the desktop, and reports success by
        // returning true.
        window.form->setUrlOpener([&opened](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
        searchAuthor(window, "芥川竜之介");
        const bool onResult = menu == "PopupMenu1";
        const StringGrid& grid = onResult ? window.form->resultGrid() : window.form->catalogueGrid();
        StringGridView* view = onResult ? window.resultView() : window.catalogueView();

        // Over a work not stored the item is there, but disabled.
        QMenu* shown = openMenu(window, view, qPrintable(menu), rowOf(grid, kAgni));
        // アグニの神 has no text on disk, so the item is present over its row but disabled.
        QVERIFY(menuItem(shown, item)->state().disabled);
        shown->close();

        shown = openMenu(window, view, qPrintable(menu), rowOf(grid, kAki));
        QVERIFY(!menuItem(shown, item)->state().disabled);
        press(window, shown, item);

        const fs::path text = akiText(window.folder);
        // The folder item must hand over the author's folder, and the work item the text file
        // itself. Exactly one URL is expected, and no message.
        const fs::path expected = folder ? text.parent_path() : text;
        QCOMPARE(opened.size(), std::size_t{1});
        QCOMPARE(toPath(opened[0].toLocalFile()), expected);
        QVERIFY(window.dialogs.messages.empty());
    }

    // The desktop could not open it: the reader hears so.
    void aTextThatCannotBeOpenedIsToldOf()
    {
        WindowUnderTest window;
        startWithAkiStored(window);
        // An opener that reports failure makes the window warn. The message ends with the file
        // name, and its icon is Warning, not Information.
        window.form->setUrlOpener([](const QUrl&) { return false; });
        const int row = rowOf(window.form->catalogueGrid(), kAki);
        press(window, openMenu(window, window.catalogueView(), "PopupMenu2", row),
              QStringLiteral("作品を開く"));
        QCOMPARE(window.dialogs.messages.size(), std::size_t{1});
        QVERIFY(window.dialogs.messages[0].text.endsWith(QStringLiteral("秋.txt を開けませんでした。")));
        QCOMPARE(window.dialogs.messages[0].icon, Dialogs::Icon::Warning);
    }
};

// QTEST_MAIN supplies main and runs the private slots in order. The .moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(LibraryWindowTest)
#include "LibraryWindowTest.moc"
