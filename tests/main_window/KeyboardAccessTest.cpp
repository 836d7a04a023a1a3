/*
 * Drives the main window through the keyboard, the mouse and the accessibility tree, the way a
 * reader without a pointer or with a screen reader would. Helpers in the anonymous namespace turn
 * key names into real key events for whatever holds the focus or the open popup. They also walk
 * the Tab order, pick menu items with Down and Return, and read selection states from the
 * accessible table interface. Every test function builds a fresh WindowUnderTest and calls
 * activate first, so the window is active and has a fixed today; most then list works by author
 * and check marks, cursor, counts and what a screen reader is given. init resets the default
 * locale before each of them.
 */
#include "WindowTestSupport.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleTableInterface>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

using yomikura::StringGrid;

namespace {

// The colour that marked cells are expected to show; theCursorCellIsFramedOverTheMarks also checks
// that the focus frame differs from it, or the frame could not be told from a mark.
const QColor kYellow(255, 255, 0);
// Expected in three places: as the description of the count box, as the description of the result
// table, and as the text painted centred in an empty result grid.
const QString kNoWorks = QStringLiteral("該当する作品はありません");

// Handed to setTodaySource in activate, so the one-year searches on Button3 and Button6 count
// against a fixed day and give the same 10 and 11 works on every run.
std::chrono::year_month_day july2022()
{
    return std::chrono::year_month_day{std::chrono::year(2022), std::chrono::month(7), std::chrono::day(1)};
}

// StringGrid hands back UTF-8 as a string_view, which carries its length and need not end in a
// null, so the size is passed along. Column comes first, then row; row 0 holds no work, since a
// list of n works has n + 1 rows.
QString gridCell(const StringGrid& grid, int col, int row)
{
    const std::string_view text = grid.cell(col, row);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// std::set iterates in ascending order, so the list comes out sorted and compares directly with
// the expected QList<int> of the data rows.
QList<int> asList(const std::set<int>& rows)
{
    return QList<int>(rows.begin(), rows.end());
}

// ---------------------------------------------------------------- keys as the reader presses them

// An open popup menu takes the keyboard; otherwise the focus widget does.
QWidget* keyTarget()
{
    // The popup is checked first, so a key pressed while a menu is open goes to the menu, as the
    // window system would deliver it.
    if (QWidget* popup = QApplication::activePopupWidget()) {
        return popup;
    }
    return QApplication::focusWidget();
}

// Presses the keys one after another, each named as in "Down Shift+Space Num+Enter".
void pressKeys(const QString& keys)
{
    // QKeySequence parses each name in its portable text form, so "Num+Enter" gives Enter with the
    // keypad modifier. SkipEmptyParts turns doubled spaces or an empty string into no presses.
    for (const QString& name : keys.split(u' ', Qt::SkipEmptyParts)) {
        const QKeySequence sequence(name);
        // A name that parses to more than one key, or to none, fails at once and names itself.
        // QVERIFY2 then returns from this helper, leaving the rest of the keys unpressed.
        QVERIFY2(sequence.count() == 1 && sequence[0].key() != Qt::Key_unknown, qPrintable("no key " + name));
        // The target is looked up again for every key, since the key before may have opened or
        // closed a menu or moved the focus.
        QWidget* target = keyTarget();
        QVERIFY2(target, qPrintable("nothing takes the key " + name));
        // keyClick sends the press and the release of the parsed key with its modifiers.
        QTest::keyClick(target, sequence[0].key(), sequence[0].keyboardModifiers());
    }
}

// Japanese reaches a box through the input method, which commits the
// converted text in one go.
void commitText(const QString& text)
{
    // The commit goes to the focus widget, so the caller must put the focus in the box first. A
    // commit with no preedit text inserts the whole string at once, as a box does after
    // conversion.
    QWidget* target = QApplication::focusWidget();
    QVERIFY(target);
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(target, &commit);
}

// Tabs on from the focus until it reaches the target.
void tabTo(QWidget* target)
{
    // At most 40 presses, so a target outside the Tab chain ends in a failed comparison rather
    // than an endless loop.
    for (int presses = 0; presses < 40 && QApplication::focusWidget() != target; ++presses) {
        pressKeys(QStringLiteral("Tab"));
    }
    QCOMPARE(QApplication::focusWidget(), target);
}

// The Tab stops, from the focus round to it again.
QStringList tabStops()
{
    // Without any focus there is no chain to walk and the list stays empty.
    QStringList stops;
    QWidget* start = QApplication::focusWidget();
    if (!start) {
        return stops;
    }
    // Each focus widget's object name is recorded before Tab is pressed. The walk ends when the
    // focus is back at the start, so on a normal walk the focus ends where it began; 40 stops cap
    // a chain that never comes back.
    do {
        stops.append(QApplication::focusWidget()->objectName());
        pressKeys(QStringLiteral("Tab"));
    } while (QApplication::focusWidget() != start && stops.size() < 40);
    return stops;
}

// Presses Down in the open menu until the item is active, then Return.
void chooseFromMenu(QAction* item)
{
    // Waits, running the event loop, for the key or click to turn into an active popup, since some
    // openings arrive through queued events.
    QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // At most one press more than the menu has actions. Down skips separators and disabled items,
    // so a reachable item is met within that many presses; one never reached leaves the comparison
    // below to fail.
    for (int presses = 0; presses <= menu->actions().size() && menu->activeAction() != item; ++presses) {
        pressKeys(QStringLiteral("Down"));
    }
    QCOMPARE(menu->activeAction(), item);
    // The menu's own activation, still queued by the window system, is
    // taken now, while the menu is shown, as it would be during the
    // reader's presses; handled after the menu closed, it would leave the
    // closed menu the active window for good.
    QCoreApplication::processEvents();
    // Return triggers the active item and closes the menu.
    pressKeys(QStringLiteral("Return"));
    // No popup may remain, or the next keys would go to it through keyTarget.
    QVERIFY(!QApplication::activePopupWidget());
    // The item posted its command: it runs here, to its end.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

// ---------------------------------------------------------------- what a screen reader reads

// Qt hands accessibility events only to a platform bridge, and the offscreen
// platform has none; so the tests read what a screen reader would query when
// told: the states, names and descriptions of the accessible interfaces.

QAccessibleInterface* accessibleCell(StringGridView* view, int col, int gridRow)
{
    // A view without a table interface gives null, which callers count as not selected.
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(view);
    if (!table || !table->tableInterface()) {
        return nullptr;
    }
    // The grid counts its caption row as row 0, while the accessible table has no such row, hence
    // gridRow - 1: grid row 5 is table row 4. Columns are the same in both.
    return table->tableInterface()->cellAt(gridRow - 1, col);
}

// The data rows whose cells a screen reader is told are selected, checked
// in every column: a row is selected whole or not at all.
QList<int> accessiblySelectedRows(StringGridView* view)
{
    QList<int> rows;
    const int dataRows = view->model()->rowCount();
    const int cols = view->model()->columnCount();
    // Rows run from 1 to the model's row count, so the list uses grid row numbers, the same as
    // selectedRows.
    for (int row = 1; row <= dataRows; ++row) {
        int selected = 0;
        for (int col = 0; col < cols; ++col) {
            QAccessibleInterface* cell = accessibleCell(view, col, row);
            selected += cell && cell->state().selected ? 1 : 0;
        }
        // Example: with 8 columns and row 3 marked, all 8 cells report selected and 3 is added. If
        // only 5 of them did, -3 would be added, which no expected list holds, so a partial
        // selection fails the comparison.
        if (selected == cols) {
            rows.append(row);
        } else if (selected > 0) {
            rows.append(-row); // half a row selected shows as a negative number
        }
    }
    return rows;
}

// ---------------------------------------------------------------- the window

void activate(WindowUnderTest& window)
{
    // Keys go to QApplication::focusWidget, which only an active window provides, so the helper
    // waits for activation before any test presses a key.
    window.show();
    window.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.form.get()));
    // The fixed today is installed before any search runs, so the one-year counts depend on it
    // alone.
    window.form->setTodaySource(july2022);
}

// Fills the author box and calls the search button's handler directly, with no key or mouse event.
// It lists works whatever has the focus, and leaves the focus where it was.
void listAuthor(WindowUnderTest& window, const QString& author)
{
    window.control<QLineEdit>("Edit2")->setText(author);
    window.form->Button2Click();
}

// The works of 芥川 in the sample, in catalogue order: 芥川紗織 (rows 1 to 5),
// 芥川多加志 (row 6), 芥川竜之介 (rows 7 to 11).
constexpr int kAkutagawaWorks = 11;

// Grabs only the viewport, so headers and scroll bars are left out and pixel positions match
// visualRect coordinates.
QImage pictureOf(const StringGridView& view)
{
    return view.viewport()->grab().toImage();
}

} // namespace

// The keyboard and the screen reader in the whole window: real key events to
// whatever has the focus, the real menus, and the accessibility tree.
class KeyboardAccessTest : public QObject
{
    Q_OBJECT

private slots:
    // init runs before every test function. The English locale makes anything formatted through
    // the default locale look the same on every machine.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // ---------------------------------------------------------------- focus and Enter

    void focusStartsWhereTheReaderBegins_data()
    {
        QTest::addColumn<bool>("withCatalogue");
        QTest::addColumn<QString>("focused");
        // A window with a catalogue is expected to start in the author box (Edit2); one without is
        // expected to start on Button1.
        QTest::newRow("with a catalogue, 作家名") << true << "Edit2";
        QTest::newRow("without one, 再取得") << false << "Button1";
    }

    void focusStartsWhereTheReaderBegins()
    {
        QFETCH(bool, withCatalogue);
        QFETCH(QString, focused);
        // WindowUnderTest takes whether a catalogue is present; the other tests use its default.
        WindowUnderTest window(withCatalogue);
        activate(window);
        QVERIFY(QApplication::focusWidget());
        // The object name is compared, so the data rows can name the control as the form does.
        QCOMPARE(QApplication::focusWidget()->objectName(), focused);
    }

    void enterInABoxRunsThatBoxsSearch_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("otherBox");
        QTest::addColumn<QString>("text");
        // keyByKey types Latin letters as separate key events; otherwise the text arrives as one
        // input-method commit, as Japanese does.
        QTest::addColumn<bool>("keyByKey");
        QTest::addColumn<QString>("enter");
        QTest::addColumn<int>("count");

        // Enter is pressed in one search box while the other box holds text. count is the number
        // of works expected in the result and shown in Edit6.
        QTest::newRow("作家名, Enter") << "Edit2"
                                       << "Edit4"
                                       << "芥川" << false << "Return" << kAkutagawaWorks;
        QTest::newRow("作家名, keypad Enter") << "Edit2"
                                              << "Edit4"
                                              << "芥川" << false << "Num+Enter" << kAkutagawaWorks;
        // Typing the letters akutagawa key by key must list the same 11 works as committing 芥川.
        QTest::newRow("作家名, romaji typed key by key")
            << "Edit2"
            << "Edit4"
            << "akutagawa" << true << "Return" << kAkutagawaWorks;
        QTest::newRow("作品名, Enter") << "Edit4"
                                       << "Edit2"
                                       << "クリスマス" << false << "Return" << 3;
        QTest::newRow("作品名, keypad Enter") << "Edit4"
                                              << "Edit2"
                                              << "クリスマス" << false << "Num+Enter" << 3;
    }

    void enterInABoxRunsThatBoxsSearch()
    {
        QFETCH(QString, box);
        QFETCH(QString, otherBox);
        QFETCH(QString, text);
        QFETCH(bool, keyByKey);
        QFETCH(QString, enter);
        QFETCH(int, count);

        WindowUnderTest window;
        activate(window);
        auto* typed = window.control<QLineEdit>(qPrintable(box));
        auto* other = window.control<QLineEdit>(qPrintable(otherBox));
        other->setText("秋"); // whichever search ran empties the other box
        // The box is reached by Tab, as a reader would reach it, so the focus is real and not set
        // in code.
        tabTo(typed);
        if (keyByKey) {
            QTest::keyClicks(QApplication::focusWidget(), text);
        } else {
            commitText(text);
        }
        QCOMPARE(typed->text(), text);
        // One spy on every button of the form, made only after typing, so the check below covers
        // just the Enter press.
        std::vector<std::unique_ptr<QSignalSpy>> clicks;
        for (QPushButton* button : window.form->findChildren<QPushButton*>()) {
            clicks.push_back(std::make_unique<QSignalSpy>(button, &QPushButton::clicked));
        }

        // The number pad's Enter is its own key and carries the keypad flag.
        QCOMPARE(QKeySequence(enter)[0].keyboardModifiers().testFlag(Qt::KeypadModifier),
                 enter.startsWith("Num+"));
        // "Return" sends Key_Return and "Num+Enter" sends Key_Enter with the keypad flag; both
        // must start the box's search.
        pressKeys(enter);

        // Edit6 shows the count in decimal, and the grid holds one row more: the caption row.
        QCOMPARE(window.control<QLineEdit>("Edit6")->text(), QString::number(count));
        QCOMPARE(window.form->resultGrid().rowCount(), count + 1);
        // The typed box keeps its text, while the other box is emptied.
        QCOMPARE(typed->text(), text);
        QVERIFY(other->text().isEmpty());
        // The box searches by itself; no button is pressed with it.
        for (const auto& clicked : clicks) {
            QCOMPARE(clicked->count(), 0);
        }
        // The focus stays in the box, so the reader can change the text and press Enter again.
        QCOMPARE(QApplication::focusWidget(), typed);
        // The search must report nothing through a message.
        QVERIFY(window.dialogs.messages.empty());
    }

    void aKeyOnAFocusedButtonPressesIt_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("emptied");

        // Space, Return and keypad Enter are each tried on all four search buttons.
        for (const char* key : {"Space", "Return", "Num+Enter"}) {
            QTest::addRow("作家名の検索, %s", key) << "Button2" << key << kAkutagawaWorks << "Edit4";
            QTest::addRow("作品名の検索, %s", key) << "Button5" << key << 3 << "Edit2";
            // The one-year buttons use neither box, so emptied names nothing and both boxes keep
            // their text. Their counts of 10 and 11 rest on the fixed today set in activate.
            QTest::addRow("１年以内公開作品, %s", key) << "Button3" << key << 10 << "";
            QTest::addRow("１年以内更新作品, %s", key) << "Button6" << key << 11 << "";
        }
    }

    void aKeyOnAFocusedButtonPressesIt()
    {
        QFETCH(QString, button);
        QFETCH(QString, key);
        QFETCH(int, count);
        QFETCH(QString, emptied);

        WindowUnderTest window;
        activate(window);
        auto* author = window.control<QLineEdit>("Edit2");
        auto* title = window.control<QLineEdit>("Edit4");
        // Both boxes are filled, so the test can see which one a button's search clears.
        author->setText("芥川");
        title->setText("クリスマス");
        auto* pressed = window.control<QPushButton>(qPrintable(button));
        tabTo(pressed);
        // The spy is made after tabTo, so the Tab presses are not counted.
        QSignalSpy clicked(pressed, &QPushButton::clicked);

        pressKeys(key);

        QCOMPARE(window.control<QLineEdit>("Edit6")->text(), QString::number(count));
        QCOMPARE(window.form->resultGrid().rowCount(), count + 1);
        // For the author search (Button2) the title box Edit4 is the one emptied, and for the
        // title search the author box; the one-year searches empty neither.
        QCOMPARE(author->text(), emptied == "Edit2" ? QString() : QStringLiteral("芥川"));
        QCOMPARE(title->text(), emptied == "Edit4" ? QString() : QStringLiteral("クリスマス"));
        // Exactly one clicked signal for the one key press.
        QCOMPARE(clicked.count(), 1);
        // Pressing the button leaves the focus on it.
        QCOMPARE(QApplication::focusWidget(), pressed);
    }

    // ---------------------------------------------------------------- marks with keys

    void theCursorCellIsFramedOverTheMarks()
    {
        WindowUnderTest window;
        activate(window);
        listAuthor(window, "芥川");
        StringGridView* view = window.resultView();
        tabTo(view);
        // Down Down puts the cursor on row 3 and Space marks that row. Right moves the cursor one
        // column along it, so the cursor cell lies inside the marked row.
        pressKeys("Down Down Space Right");
        QCOMPARE(window.form->selectedRows(), std::set<int>{3});
        QCOMPARE(view->row(), 3);

        // The frame is expected in the palette's active highlight colour, which must differ from
        // the mark's yellow or the pixel checks could not tell them apart.
        const QColor frame = view->palette().color(QPalette::Active, QPalette::Highlight);
        QVERIFY(frame != kYellow);
        const QRect cursor = view->visualRect(view->currentIndex());
        // Model row 2 is grid row 3, the marked row, so this is the cell next to the cursor within
        // the mark.
        const QRect beside = view->visualRect(view->model()->index(2, 2));
        // The midpoints of the four edges: the points where a frame is drawn and where a mark's
        // fill alone would be plain yellow.
        const auto edges = [](const QRect& cell) {
            return std::vector<QPoint>{{cell.center().x(), cell.top()},
                                       {cell.center().x(), cell.bottom()},
                                       {cell.left(), cell.center().y()},
                                       {cell.right(), cell.center().y()}};
        };

        QImage picture = pictureOf(*view);
        for (const QPoint& edge : edges(cursor)) {
            // The cursor cell's edges show the frame, while the neighbouring marked cell's edges
            // stay yellow. So the frame is drawn over the mark, and only around the cursor.
            QCOMPARE(picture.pixelColor(edge), frame);
        }
        for (const QPoint& edge : edges(beside)) {
            QCOMPARE(picture.pixelColor(edge), kYellow);
        }

        // Without the focus the cursor is not drawn.
        pressKeys("Shift+Tab");
        // Shift+Tab takes the focus back out of the grid.
        QVERIFY(!view->hasFocus());
        picture = pictureOf(*view);
        // The same edges now show the mark alone.
        for (const QPoint& edge : edges(cursor)) {
            QCOMPARE(picture.pixelColor(edge), kYellow);
        }
    }

    void markKeysInTheResultGrid_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QList<int>>("marks");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("cursor");

        // Each row gives the keys pressed from row 1 of the 芥川 list, then the rows expected
        // marked, the anchor (lastSelectedRow, -1 for none) and the cursor row.
        QTest::newRow("Space marks the cursor row") << "Down Down Space" << QList<int>{3} << 3 << 3;
        QTest::newRow("Space again unmarks it") << "Down Down Space Space" << QList<int>{} << 3 << 3;
        QTest::newRow("Space on two rows") << "Down Space Down Down Space" << QList<int>{2, 4} << 4 << 4;
        // Traced: Down Down Space marks 3 and sets the anchor there. Four Downs reach 7, and
        // Shift+Space marks 3 to 7 with the anchor still on 3.
        QTest::newRow("Shift+Space marks down from the anchor")
            << "Down Down Space Down Down Down Down Shift+Space" << QList<int>{3, 4, 5, 6, 7} << 3 << 7;
        // Space on 7 sets the anchor, three Ups reach 4, and the range 4 to 7 is marked whichever
        // way it runs.
        QTest::newRow("Shift+Space marks up to the anchor")
            << "Down Down Down Down Down Down Space Up Up Up Shift+Space" << QList<int>{4, 5, 6, 7} << 7 << 4;
        // The second Shift+Space on 5 covers 3 to 5, which are already marked. Rows 6 and 7 lie
        // outside it and keep their marks, so a range never removes any.
        QTest::newRow("a range only adds")
            << "Down Down Space Down Down Down Down Shift+Space Up Up Shift+Space"
            << QList<int>{3, 4, 5, 6, 7} << 3 << 5;
        // Space marks 1. Space on 5 marks it and moves the anchor to 5. Shift+Down reaches 6 and
        // marks 5 to 6, while 1 stays marked.
        QTest::newRow("a range keeps marks outside it")
            << "Space Down Down Down Down Space Shift+Down" << QList<int>{1, 5, 6} << 5 << 6;
        // With no anchor, Shift+Space marks nothing and the anchor stays -1.
        QTest::newRow("Shift+Space without an anchor") << "Down Down Shift+Space" << QList<int>{} << -1 << 3;
        QTest::newRow("Shift+Down marks while moving")
            << "Down Down Space Shift+Down Shift+Down" << QList<int>{3, 4, 5} << 3 << 5;
        QTest::newRow("Shift+Up marks while moving")
            << "Down Down Down Down Space Shift+Up Shift+Up" << QList<int>{3, 4, 5} << 5 << 3;
        // Two presses of Shift+Down from row 1 reach row 3 without marking, since there is no
        // anchor.
        QTest::newRow("Shift+Down without an anchor only moves")
            << "Shift+Down Shift+Down" << QList<int>{} << -1 << 3;
        // Ctrl+End goes to the last row. Shift+Down there cannot move, so the range is that row
        // alone.
        QTest::newRow("Shift+Down on the last row")
            << "Ctrl+End Space Shift+Down" << QList<int>{kAkutagawaWorks} << kAkutagawaWorks
            << kAkutagawaWorks;
        // Ctrl+A marks every row but leaves the anchor and the cursor on 2.
        QTest::newRow("Ctrl+A marks every row")
            << "Down Space Ctrl+A" << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11} << 2 << 2;
        // Ctrl+Shift+A clears every mark but keeps the anchor on 4.
        QTest::newRow("Ctrl+Shift+A clears every mark")
            << "Down Space Down Down Space Ctrl+A Ctrl+Shift+A" << QList<int>{} << 4 << 4;
    }

    void markKeysInTheResultGrid()
    {
        QFETCH(QString, keys);
        QFETCH(QList<int>, marks);
        QFETCH(int, anchor);
        QFETCH(int, cursor);

        WindowUnderTest window;
        activate(window);
        listAuthor(window, "芥川");
        StringGridView* view = window.resultView();
        tabTo(view);
        // tabTo enters the grid with the cursor on row 1, the starting point of every key list.
        QCOMPARE(view->row(), 1);

        pressKeys(keys);

        QCOMPARE(asList(window.form->selectedRows()), marks);
        // lastSelectedRow is the anchor that Shift ranges start from.
        QCOMPARE(window.form->lastSelectedRow(), anchor);
        QCOMPARE(view->row(), cursor);
        // The screen reader must see exactly the same rows as selected, each one whole.
        QCOMPARE(accessiblySelectedRows(view), marks);
    }

    // ---------------------------------------------------------------- menus from the keyboard

    void theMenuKeysOpenTheMenuOfTheCursorRow_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("count");

        for (const char* key : {"Shift+F10", "Menu"}) {
            // For both Shift+F10 and the Menu key: the cursor row, the item to choose, the author
            // that item puts in Edit2, and the count then shown in Edit6.
            QTest::addRow("抽出結果, %s", key) << "StringGrid1"
                                               << "PopupMenu1"
                                               << "MenuItem4" << key << 7 << "芥川竜之介"
                                               << "5";
            // In the catalogue grid, row 19 is expected to belong to the author given, whose works
            // then number 11.
            QTest::addRow("作家別作品一覧表, %s", key) << "StringGrid2"
                                                       << "PopupMenu2"
                                                       << "MenuItem2" << key << 19 << "会津八一"
                                                       << "11";
        }
    }

    void theMenuKeysOpenTheMenuOfTheCursorRow()
    {
        QFETCH(QString, grid);
        QFETCH(QString, menu);
        QFETCH(QString, item);
        QFETCH(QString, key);
        QFETCH(int, row);
        QFETCH(QString, author);
        QFETCH(QString, count);

        WindowUnderTest window;
        activate(window);
        listAuthor(window, "芥川");
        auto* view = window.control<StringGridView>(qPrintable(grid));
        tabTo(view);
        // row - 1 Downs from row 1 bring the cursor to the row; for row 7 that is six presses.
        pressKeys(QStringList(row - 1, QStringLiteral("Down")).join(u' '));
        QCOMPARE(view->row(), row);
        // The pointer rests over another row, which a key must not take.
        window.pointAt(view->viewport()->mapToGlobal(rowPoint(*view, 2, 1)));
        // The top row is kept, to check that opening the menu does not scroll.
        const int top = view->topRow();

        pressKeys(key);

        auto* opened = window.control<QMenu>(qPrintable(menu));
        QTRY_COMPARE(QApplication::activePopupWidget(), opened);
        // grid1Cnt and grid2Cnt hold the row the menu acts on. It must be the cursor row, not row
        // 2 under the pointer.
        QCOMPARE(grid == "StringGrid1" ? window.form->grid1Cnt() : window.form->grid2Cnt(), row);
        QCOMPARE(view->row(), row);
        QCOMPARE(view->topRow(), top);
        // Opening the menu by key marks nothing.
        QVERIFY(window.form->selectedRows().empty());
        // On the cursor cell: below its middle, or above it where the screen ends.
        const QRect local = view->visualRect(view->currentIndex());
        // visualRect is in viewport coordinates, so its top-left is mapped to the screen to
        // compare with the menu's global geometry.
        const QRect cell(view->viewport()->mapToGlobal(local.topLeft()), local.size());
        const QRect placed = opened->geometry();
        // The menu's top-left or bottom-left corner lies inside the cell, depending on whether it
        // opened downward from there or upward near the screen's end.
        QVERIFY(cell.contains(placed.topLeft()) || cell.contains(placed.bottomLeft()));

        chooseFromMenu(window.control<QAction>(qPrintable(item)));

        // The chosen item searches by the row's author: Edit2 shows the name, Edit6 the count, and
        // column 1 of the result's first row holds the name.
        QCOMPARE(window.control<QLineEdit>("Edit2")->text(), author);
        QCOMPARE(window.control<QLineEdit>("Edit6")->text(), count);
        QCOMPARE(gridCell(window.form->resultGrid(), 1, 1), author);
    }

    void menuKeysStepOverTheSeparators_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QStringList>("items");
        // The enabled entries in menu order, with the separators between them never becoming
        // active.
        QTest::newRow("抽出結果") << "StringGrid1"
                                  << QStringList{"書庫格納",       "格納済み照合",  "格納済み作品の更新",
                                                 "作家名で検索",   "全件選択",      "選択解除",
                                                 "最初に位置づけ", "最後に位置づけ"};
        // 作品を開く and 格納フォルダを開く are disabled over a work not stored,
        // and the keys step over them.
        QTest::newRow("作家別作品一覧表") << "StringGrid2"
                                          << QStringList{"作家名で検索", "格納済み作品の更新",
                                                         "自動スクロール(高速)", "自動スクロール(低速)"};
    }

    void menuKeysStepOverTheSeparators()
    {
        QFETCH(QString, grid);
        QFETCH(QStringList, items);

        WindowUnderTest window;
        activate(window);
        listAuthor(window, "芥川");
        auto* view = window.control<StringGridView>(qPrintable(grid));
        tabTo(view);
        pressKeys("Menu");
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());

        // Down walks the items round once and back to the first; Up walks back.
        QStringList walked;
        // items.size() + 1 presses: the first Down lands on the first item, and the last press
        // wraps back round to it.
        for (qsizetype step = 0; step <= items.size(); ++step) {
            pressKeys("Down");
            QVERIFY(menu->activeAction());
            walked.append(menu->activeAction()->text());
        }
        QCOMPARE(walked, items + QStringList{items.first()});
        // Up from the first item goes to the last, so Up wraps as well.
        pressKeys("Up");
        QCOMPARE(menu->activeAction()->text(), items.last());

        // Esc closes the menu and gives the focus back to the grid.
        pressKeys("Esc");
        QTRY_VERIFY(!QApplication::activePopupWidget());
        // Esc closes only the menu, and the focus goes back to the grid that opened it.
        QCOMPARE(QApplication::focusWidget(), view);
    }

    // ---------------------------------------------------------------- auto-scroll

    void escStopsTheAutoScroll_data()
    {
        // Esc is tried with the focus in each grid, each search box and a button, so it must stop
        // the scroll from anywhere in the window.
        QTest::addColumn<QString>("focused");
        QTest::newRow("in 作家別作品一覧表") << "StringGrid2";
        QTest::newRow("in 抽出結果") << "StringGrid1";
        QTest::newRow("in 作家名") << "Edit2";
        QTest::newRow("in 作品名") << "Edit4";
        QTest::newRow("on a button") << "Button3";
    }

    void escStopsTheAutoScroll()
    {
        QFETCH(QString, focused);

        WindowUnderTest window;
        activate(window);
        listAuthor(window, "芥川");
        StringGridView* catalogue = window.catalogueView();
        tabTo(catalogue);
        pressKeys("Menu");
        // MenuItem12 in the catalogue menu starts the auto-scroll, whose ticks come from Timer1.
        chooseFromMenu(window.control<QAction>("MenuItem12"));
        auto* timer = window.control<QTimer>("Timer1");
        QVERIFY(timer->isActive());
        // The focus moves away after the scroll has started, and the timer must keep running
        // through the Tab presses.
        tabTo(window.control<QWidget>(qPrintable(focused)));
        const int top = catalogue->topRow();
        const int row = catalogue->row();
        QVERIFY(timer->isActive());

        pressKeys("Esc");

        // Esc stops the timer without scrolling the view, moving the cursor or taking the focus.
        QVERIFY(!timer->isActive());
        QCOMPARE(catalogue->topRow(), top);
        QCOMPARE(catalogue->row(), row);
        QCOMPARE(QApplication::focusWidget()->objectName(), focused);
    }

    // ---------------------------------------------------------------- the mouse

    void onlyTheLeftButtonMovesTheCursor_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<QString>("menu");
        // For each grid, a right click is expected to open that grid's menu, and the other buttons
        // to open none.
        for (const char* grid : {"StringGrid1", "StringGrid2"}) {
            // The name is compared through QByteArray, since comparing two const char* values
            // would compare pointers, not text.
            const char* menu = QByteArray(grid) == "StringGrid1" ? "PopupMenu1" : "PopupMenu2";
            QTest::addRow("%s, right", grid) << grid << Qt::RightButton << menu;
            QTest::addRow("%s, middle", grid) << grid << Qt::MiddleButton << "";
            QTest::addRow("%s, left", grid) << grid << Qt::LeftButton << "";
        }
    }

    void onlyTheLeftButtonMovesTheCursor()
    {
        QFETCH(QString, grid);
        QFETCH(Qt::MouseButton, button);
        QFETCH(QString, menu);

        WindowUnderTest window;
        activate(window);
        listAuthor(window, "芥川");
        auto* view = window.control<StringGridView>(qPrintable(grid));
        // The cursor starts on row 1, so a move to row 3 can be seen.
        view->setRow(1);
        const int top = view->topRow();
        const QPoint inViewport = rowPoint(*view, 3, 2);
        window.pointAt(view->viewport()->mapToGlobal(inViewport));

        // Through the window system, which also asks for the context menu.
        QTest::mouseClick(window.form->windowHandle(), button, {},
                          view->viewport()->mapTo(window.form.get(), inViewport));

        // Only the left button moves the cursor; right and middle leave it on 1, and no button
        // scrolls the view.
        QCOMPARE(view->row(), button == Qt::LeftButton ? 3 : 1);
        QCOMPARE(view->topRow(), top);
        if (menu.isEmpty()) {
            QVERIFY(!QApplication::activePopupWidget());
            return;
        }
        QTRY_COMPARE(QApplication::activePopupWidget(), window.control<QMenu>(qPrintable(menu)));
        // The right click makes clicked row 3 the menu's row, while the cursor stays on 1.
        QCOMPARE(grid == "StringGrid1" ? window.form->grid1Cnt() : window.form->grid2Cnt(), 3);
        QCOMPARE(view->row(), 1);
        // Esc closes the menu, so no popup outlives the test.
        pressKeys("Esc");
        QTRY_VERIFY(!QApplication::activePopupWidget());
    }

    void aResumedAutoScrollGoesOnFromTheCursorRow()
    {
        WindowUnderTest window;
        activate(window);
        StringGridView* catalogue = window.catalogueView();
        auto* timer = window.control<QTimer>("Timer1");
        tabTo(catalogue);
        // The catalogue starts with its cursor on row 1.
        QCOMPARE(catalogue->row(), 1);
        pressKeys("Menu");
        chooseFromMenu(window.control<QAction>("MenuItem12"));
        // Timer1Timer is called directly for five ticks instead of waiting on the timer, so the
        // scroll position is the same on every run.
        for (int tick = 0; tick < 5; ++tick) {
            window.form->Timer1Timer();
        }
        QVERIFY(timer->isActive());

        // A right-click a few rows into the view stops the scrolling and
        // opens the menu; the cursor stays just above the view. (The third
        // row: the fourth is under the horizontal scroll bar.)
        const QPoint inViewport = rowPoint(*catalogue, catalogue->topRow() + 2, 2);
        window.pointAt(catalogue->viewport()->mapToGlobal(inViewport));
        QTest::mouseClick(window.form->windowHandle(), Qt::RightButton, {},
                          catalogue->viewport()->mapTo(window.form.get(), inViewport));
        // The right click stops the scroll at once.
        QVERIFY(!timer->isActive());
        const int cursor = catalogue->row();
        QVERIFY(cursor < catalogue->topRow());
        // The menu's row is the clicked one, two below the top row, not the cursor row.
        QCOMPARE(window.form->grid2Cnt(), catalogue->topRow() + 2);
        QTRY_COMPARE(QApplication::activePopupWidget(), window.control<QMenu>("PopupMenu2"));

        // Choosing the same item again resumes the scroll, with the cursor still where it stopped.
        chooseFromMenu(window.control<QAction>("MenuItem12"));
        QVERIFY(timer->isActive());
        QCOMPARE(catalogue->row(), cursor);
        window.form->Timer1Timer();

        // One tick after resuming moves the cursor from c to c + 1 and puts the top row at c + 2.
        // So scrolling picks up from the cursor, not from where the view had got to.
        QCOMPARE(catalogue->row(), cursor + 1);
        QCOMPARE(catalogue->topRow(), cursor + 2);
        pressKeys("Esc");
        QVERIFY(!timer->isActive());
    }

    void onlyALeftDoubleClickMarks_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QList<int>>("marks");
        QTest::addColumn<int>("anchor");

        const Qt::KeyboardModifiers none = Qt::NoModifier;
        const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
        // Each test first marks row 2 with Down Space, then double-clicks row 5. A left double
        // click marks 5 and makes it the anchor; with Shift, rows 2, 3 and 4 are expected marked
        // and the anchor on 5.
        QTest::newRow("left") << Qt::LeftButton << none << QList<int>{2, 5} << 5;
        QTest::newRow("left with Shift") << Qt::LeftButton << shift << QList<int>{2, 3, 4} << 5;
        // Right and middle double clicks change nothing: row 2 stays the only mark and the anchor.
        QTest::newRow("right") << Qt::RightButton << none << QList<int>{2} << 2;
        QTest::newRow("right with Shift") << Qt::RightButton << shift << QList<int>{2} << 2;
        QTest::newRow("middle") << Qt::MiddleButton << none << QList<int>{2} << 2;
        QTest::newRow("middle with Shift") << Qt::MiddleButton << shift << QList<int>{2} << 2;
    }

    void onlyALeftDoubleClickMarks()
    {
        QFETCH(Qt::MouseButton, button);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QList<int>, marks);
        QFETCH(int, anchor);

        WindowUnderTest window;
        activate(window);
        listAuthor(window, "芥川");
        StringGridView* view = window.resultView();
        tabTo(view);
        pressKeys("Down Space");
        const QPoint point = rowPoint(*view, 5, 2);
        window.pointAt(view->viewport()->mapToGlobal(point));

        // The double click goes straight to the viewport widget, not through the window system.
        QTest::mouseDClick(view->viewport(), button, modifiers, point);

        QCOMPARE(asList(window.form->selectedRows()), marks);
        QCOMPARE(window.form->lastSelectedRow(), anchor);
        QCOMPARE(accessiblySelectedRows(view), marks);
    }

    // ---------------------------------------------------------------- the screen reader

    void marksAreHeardAsSelectedAndNothingElse()
    {
        WindowUnderTest window;
        activate(window);
        listAuthor(window, "芥川");
        StringGridView* view = window.resultView();
        // Before any key, nothing reads as selected.
        QCOMPARE(accessiblySelectedRows(view), QList<int>{});

        tabTo(view);
        // Rows 2 and 4 are marked and the cursor ends on row 6, which is not marked, so the cursor
        // alone must not read as selected.
        pressKeys("Down Space Down Down Space Down Down");
        QCOMPARE(view->row(), 6);
        QCOMPARE(accessiblySelectedRows(view), (QList<int>{2, 4}));
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(view);
        QVERIFY(table && table->tableInterface());
        // The table interface counts rows from 0, so grid row 2 is table row 1 and grid row 6 is
        // table row 5.
        QCOMPARE(table->tableInterface()->selectedRowCount(), 2);
        QVERIFY(table->tableInterface()->isRowSelected(1));
        QVERIFY(!table->tableInterface()->isRowSelected(5));
        // The cursor cell reports the focus, and multiSelectable tells the reader that several
        // rows can be selected.
        QVERIFY(accessibleCell(view, 0, 6)->state().focused);
        QVERIFY(accessibleCell(view, 0, 6)->state().multiSelectable);

        pressKeys("Ctrl+A");
        QCOMPARE(accessiblySelectedRows(view), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
        pressKeys("Ctrl+Shift+A");
        QCOMPARE(accessiblySelectedRows(view), QList<int>{});

        // A new list holds other works: nothing in it is selected.
        pressKeys("Ctrl+A");
        listAuthor(window, "秋田");
        // The new list is not empty, so the empty selection comes from dropping the old marks, not
        // from an empty grid.
        QVERIFY(window.form->resultGrid().rowCount() > 1);
        QCOMPARE(accessiblySelectedRows(view), QList<int>{});
    }

    void theToggleActionMarksAsADoubleClickDoes()
    {
        WindowUnderTest window;
        activate(window);
        listAuthor(window, "芥川");
        StringGridView* view = window.resultView();
        // The cell in column 3 of grid row 5.
        QAccessibleInterface* cell = accessibleCell(view, 3, 5);
        QVERIFY(cell && cell->actionInterface());
        QVERIFY(cell->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));

        // The toggle action is what a screen reader calls to select. It marks row 5 and makes it
        // the anchor, without moving the cursor from row 1.
        cell->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(window.form->selectedRows(), std::set<int>{5});
        QCOMPARE(window.form->lastSelectedRow(), 5);
        QVERIFY(accessibleCell(view, 3, 5)->state().selected);
        QCOMPARE(accessiblySelectedRows(view), QList<int>{5});
        QCOMPARE(view->row(), 1);

        // The toggled row is the anchor of the next range.
        tabTo(view);
        // Seven Downs from row 1 reach row 8, and Shift+Space marks 5 to 8 from the toggled
        // anchor.
        pressKeys("Down Down Down Down Down Down Down Shift+Space");
        QCOMPARE(asList(window.form->selectedRows()), (QList<int>{5, 6, 7, 8}));

        // Toggled through a different column, row 5 is unmarked whole.
        accessibleCell(view, 0, 5)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(asList(window.form->selectedRows()), (QList<int>{6, 7, 8}));
        QVERIFY(!accessibleCell(view, 3, 5)->state().selected);

        // A row without a number is no work and is never marked.
        window.form->resultGrid().setCell(0, 10, "");
        // Toggling the row whose number was blanked leaves the marks and the anchor as they were.
        accessibleCell(view, 2, 10)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(asList(window.form->selectedRows()), (QList<int>{6, 7, 8}));
        QCOMPARE(window.form->lastSelectedRow(), 5);
    }

    void reachingACellTellsItsWork_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("work");

        // Each row gives the grid, the keys pressed from the starting cell, the cell reached, and
        // the description expected for that cell's work.
        QTest::newRow("抽出結果, down") << "StringGrid1"
                                        << "Down" << 2 << 0 << "芥川紗織、「ぴ・い・ぷ・る」";
        QTest::newRow("抽出結果, along the row")
            << "StringGrid1"
            << "Down Right Right" << 2 << 2 << "芥川紗織、「ぴ・い・ぷ・る」";
        // Down Up comes back to row 1, whose work has a subtitle that the description is expected
        // to carry.
        QTest::newRow("抽出結果, a work with a subtitle")
            << "StringGrid1"
            << "Down Up" << 1 << 0 << "芥川紗織、現代作家は古典をどうみるか、アンケート";
        // Ctrl+End goes to the last row and, as the expected column 7 shows, to the last column.
        QTest::newRow("抽出結果, the last row")
            << "StringGrid1"
            << "Ctrl+End" << kAkutagawaWorks << 7 << "芥川竜之介、アグニの神";
        QTest::newRow("作家別作品一覧表, down") << "StringGrid2"
                                                << "Down" << 2 << 0 << "アーヴィングワシントン、駅伝馬車";
    }

    void reachingACellTellsItsWork()
    {
        QFETCH(QString, grid);
        QFETCH(QString, keys);
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(QString, work);

        WindowUnderTest window;
        activate(window);
        listAuthor(window, "芥川");
        auto* view = window.control<StringGridView>(qPrintable(grid));
        tabTo(view);

        pressKeys(keys);

        QCOMPARE(view->row(), row);
        QCOMPARE(view->currentIndex().column(), col);
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(view);
        QVERIFY(table);
        // focusChild is the accessible cell a screen reader reads when the focus changes.
        QAccessibleInterface* reached = table->focusChild();
        QVERIFY(reached && reached->tableCellInterface());
        // Accessible rows start at 0, so grid row n is accessible row n - 1; columns match.
        QCOMPARE(reached->tableCellInterface()->rowIndex(), row - 1);
        QCOMPARE(reached->tableCellInterface()->columnIndex(), col);
        QVERIFY(reached->state().focused);
        const StringGrid& cells =
            grid == "StringGrid1" ? window.form->resultGrid() : window.form->catalogueGrid();
        // The cell's name is its own text, while the description names the whole work.
        QCOMPARE(reached->text(QAccessible::Name), gridCell(cells, col, row));
        QCOMPARE(reached->text(QAccessible::Description), work);
    }

    void theExtractedCountTellsWhatWasListed_data()
    {
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("said");
        QTest::newRow("works found") << "秋田"
                                     << "8"
                                     << "8件";
        // No match and an empty box both give 0 and the no-works sentence.
        QTest::newRow("no work") << "夏目"
                                 << "0" << kNoWorks;
        QTest::newRow("an empty box") << ""
                                      << "0" << kNoWorks;
    }

    // What a screen reader reads in 抽出数 after a list: the count, and
    // in words what it means, also when nothing was found.
    void theExtractedCountTellsWhatWasListed()
    {
        QFETCH(QString, author);
        QFETCH(QString, count);
        QFETCH(QString, said);

        WindowUnderTest window;
        activate(window);
        QAccessibleInterface* extracted =
            QAccessible::queryAccessibleInterface(window.control<QLineEdit>("Edit6"));
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(window.resultView());
        QVERIFY(extracted && table);
        // The count box carries its name for the reader.
        QCOMPARE(extracted->text(QAccessible::Name), QStringLiteral("抽出数"));
        commitText("会津");
        pressKeys("Return");
        // A first search sets a count other than 0, so the check below sees the value change.
        QCOMPARE(extracted->text(QAccessible::Value), QStringLiteral("11"));
        QCOMPARE(extracted->text(QAccessible::Description), QStringLiteral("11件"));

        // Ctrl+A Backspace empties the author box before the next text is committed.
        pressKeys("Ctrl+A Backspace");
        commitText(author);
        pressKeys("Return");

        QCOMPARE(extracted->text(QAccessible::Value), count);
        QCOMPARE(extracted->text(QAccessible::Description), said);
        // The result table takes the no-works sentence as its description only when nothing was
        // found.
        QCOMPARE(table->text(QAccessible::Description), said == kNoWorks ? kNoWorks : QString());
        QVERIFY(window.dialogs.messages.empty());
    }

    void anEmptyListSaysSoInTheGrid()
    {
        WindowUnderTest window;
        activate(window);
        StringGridView* view = window.resultView();
        // The empty grid before any search, the base for the expected pictures.
        const QImage blank = pictureOf(*view);
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(view);
        QVERIFY(table);
        QVERIFY(table->text(QAccessible::Description).isEmpty());

        commitText("夏目");
        pressKeys("Return");

        QCOMPARE(window.control<QLineEdit>("Edit6")->text(), QString("0"));
        QVERIFY(window.dialogs.messages.empty());
        QCOMPARE(table->text(QAccessible::Description), kNoWorks);
        // The expected picture is the blank grid with kNoWorks drawn centred in the view's font
        // and placeholder colour, the way the view is expected to draw it.
        QImage expected = blank.copy();
        {
            QPainter painter(&expected);
            painter.setFont(view->font());
            painter.setPen(view->palette().color(QPalette::PlaceholderText));
            painter.drawText(expected.rect(), Qt::AlignCenter | Qt::TextSingleLine, kNoWorks);
        }
        // Makes sure the drawn line changed some pixels, so the comparison below checks something.
        QVERIFY(expected != blank);
        QCOMPARE(pictureOf(*view), expected);

        // A list with works has no such line; the next empty one has it again.
        pressKeys("Ctrl+A Backspace");
        commitText("芥川");
        pressKeys("Return");
        QVERIFY(table->text(QAccessible::Description).isEmpty());
        // Cutting the grid to its caption row in code and telling the view leaves it blank,
        // without the line. So the line follows a search that found nothing, not an empty grid as
        // such.
        window.form->resultGrid().setRowCount(1);
        view->gridChanged();
        QCOMPARE(pictureOf(*view), blank);

        // Searching with an empty box finds nothing, and both the line and the description come
        // back.
        pressKeys("Ctrl+A Backspace Return");
        QCOMPARE(table->text(QAccessible::Description), kNoWorks);
        QCOMPARE(pictureOf(*view), expected);
        QVERIFY(window.dialogs.messages.empty());
    }

    // ---------------------------------------------------------------- sorting by a caption

    void aCaptionClickSortsAndTheMarksFollowTheirWorks_data()
    {
        // Columns 0, 2 and 4 are each sorted by a click on their caption.
        QTest::addColumn<int>("col");
        QTest::newRow("No") << 0;
        QTest::newRow("作品名") << 2;
        QTest::newRow("公開日") << 4;
    }

    void aCaptionClickSortsAndTheMarksFollowTheirWorks()
    {
        QFETCH(int, col);

        WindowUnderTest window;
        activate(window);
        listAuthor(window, "芥川");
        StringGridView* view = window.resultView();
        const StringGrid& result = window.form->resultGrid();
        tabTo(view);
        // Marks on the works 059016, 059502 and 004872; the anchor on 004872.
        pressKeys("Space Down Down Space Down Down Down Down Space");
        const QStringList markedWorks{"059016", "059502", "004872"};
        // Grid row 7 holds 004872, the last work marked, so it is the anchor.
        QCOMPARE(gridCell(result, 0, 7), QString("004872"));

        // The texts of one column over the data rows, from row 1 to the last.
        const auto column = [&](int sortCol) {
            QStringList texts;
            for (int row = 1; row < result.rowCount(); ++row) {
                texts.append(gridCell(result, sortCol, row));
            }
            return texts;
        };
        // The grid rows that now hold the given work numbers, in row order, as selectedRows lists
        // them.
        const auto rowsOf = [&](const QStringList& works) {
            QList<int> rows;
            for (int row = 1; row < result.rowCount(); ++row) {
                if (works.contains(gridCell(result, 0, row))) {
                    rows.append(row);
                }
            }
            return rows;
        };
        // The grid is expected to be sorted by UTF-8 byte order, so that is the order the test
        // checks.
        const auto byBytes = [](const QString& left, const QString& right) {
            return left.toUtf8() < right.toUtf8();
        };
        // Clicks the middle of a caption. The point is first checked to lie inside the visible
        // header, since a caption scrolled out of view would get no click.
        const auto clickCaption = [view](int caption) {
            QHeaderView* header = view->horizontalHeader();
            const QPoint point(header->sectionViewportPosition(caption) + header->sectionSize(caption) / 2,
                               header->height() / 2);
            QVERIFY(header->viewport()->rect().contains(point));
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, point);
        };
        QStringList works = column(0);
        std::sort(works.begin(), works.end());
        QStringList unsorted = column(col);
        // The column must start out unsorted, or a sort that did nothing would pass.
        QVERIFY(!std::is_sorted(unsorted.begin(), unsorted.end(), byBytes));

        clickCaption(col);
        QStringList sorted = column(col);
        QVERIFY(std::is_sorted(sorted.begin(), sorted.end(), byBytes));
        // After the sort, the marks sit on the rows now holding the same works, and the anchor
        // still names 004872.
        QCOMPARE(asList(window.form->selectedRows()), rowsOf(markedWorks));
        QCOMPARE(accessiblySelectedRows(view), rowsOf(markedWorks));
        QCOMPARE(gridCell(result, 0, window.form->lastSelectedRow()), QString("004872"));

        // A second click on the same caption reverses the order.
        clickCaption(col);
        sorted = column(col);
        QVERIFY(std::is_sorted(sorted.rbegin(), sorted.rend(), byBytes));
        QCOMPARE(asList(window.form->selectedRows()), rowsOf(markedWorks));
        QCOMPARE(accessiblySelectedRows(view), rowsOf(markedWorks));
        QCOMPARE(gridCell(result, 0, window.form->lastSelectedRow()), QString("004872"));

        // Another caption sorts upwards again, whatever the last one did.
        clickCaption(1);
        sorted = column(1);
        // A new caption sorts ascending, and the marks still follow their works.
        QVERIFY(std::is_sorted(sorted.begin(), sorted.end(), byBytes));
        QCOMPARE(asList(window.form->selectedRows()), rowsOf(markedWorks));

        // Every work is still there, once.
        QStringList after = column(0);
        std::sort(after.begin(), after.end());
        // Sorting only reorders rows: the sorted work numbers before and after are equal.
        QCOMPARE(after, works);
    }

    // ---------------------------------------------------------------- the message list

    void theMessageListIsATabStopOnlyWhileOpen()
    {
        WindowUnderTest window;
        activate(window);
        auto* messages = window.control<QListWidget>("ListBox1");
        // While collapsed, the message list is not in the Tab order, but both grids are.
        QStringList stops = tabStops();
        QVERIFY(!stops.contains("ListBox1"));
        QVERIFY(stops.contains("StringGrid1"));
        QVERIFY(stops.contains("StringGrid2"));

        // A work without an address fails to be stored, which opens the list.
        commitText("芥川");
        pressKeys("Return");
        QCOMPARE(window.form->resultGrid().rowCount(), kAkutagawaWorks + 1);
        // Column 7 of grid row 1 is blanked, and row 1 is the row Space marks below, so storing it
        // fails.
        window.form->resultGrid().setCell(7, 1, "");
        tabTo(window.resultView());
        // Space marks the cursor row 1, Menu opens the result menu, and MenuItem1 stores the
        // marked works.
        pressKeys("Space Menu");
        chooseFromMenu(window.control<QAction>("MenuItem1"));
        // The run's heading and the failure.
        QCOMPARE(messages->count(), 2);
        QVERIFY(messages->height() > 0);
        // The failure is also reported once through the recorded messages.
        QCOMPARE(window.dialogs.messages.size(), 1u);

        stops = tabStops();
        const qsizetype grid = stops.indexOf("StringGrid1");
        QVERIFY(grid >= 0);
        // Opened, the list joins the Tab order right after the result grid.
        QCOMPARE(stops.value(grid + 1), QString("ListBox1"));

        // The next list collapses it, and it leaves the Tab order again.
        tabTo(window.control<QLineEdit>("Edit2"));
        // Return in the author box runs a new search.
        pressKeys("Return");
        QCOMPARE(messages->height(), 0);
        // The list keeps its lines; only its height drops to 0.
        QCOMPARE(messages->count(), 2);
        stops = tabStops();
        QVERIFY(!stops.contains("ListBox1"));
        // The result grid is followed by the catalogue grid again.
        QCOMPARE(stops.value(stops.indexOf("StringGrid1") + 1), QString("StringGrid2"));
    }
};

// QTEST_MAIN creates the QApplication that widget tests need and runs each private slot, with
// every _data function feeding the test of the same name.
QTEST_MAIN(KeyboardAccessTest)
#include "KeyboardAccessTest.moc"
