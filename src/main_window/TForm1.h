#pragma once

#include "CommandRunner.h"
#include "Dialogs.h"
#include "LibraryLook.h"
#include "TForm1Ui.h"
#include "WindowLayout.h"
#include "WindowSettings.h"
#include "grid/StringGrid.h"
#include "search/SearchIndex.h"

#include <QMainWindow>
#include <QPoint>
#include <QUrl>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class QListWidgetItem;
class StoreRunReport;
class QLineEdit;
class QMenu;
class QPainter;
class QRect;
class ByteProgress;
struct GridCell;

namespace yomikura {
struct CatalogueLoadResult;
class StoreProgress;
struct MarkedWork;
struct WorkOutcome;
} // namespace yomikura

// The program's one window. Every command is a handler of one of its
// controls; the handlers read the controls, call the core and write the
// controls back. The two grids behind the views are the program's data.
class TForm1
    : public QMainWindow
    , private TForm1Ui
{
    Q_OBJECT

public:
    using PointerPosition = std::function<QPoint()>;
    using Today = std::function<std::chrono::year_month_day()>;
    // Opens a local file or folder with the desktop's default program;
    // whether that could be started.
    using OpenUrl = std::function<bool(const QUrl&)>;

    // Builds the window at once (FormCreate); the catalogue file is checked
    // and loaded from the event loop, so the window shows first and any
    // message of that step comes over it. programFolder holds the catalogue
    // file and the library folder.
    TForm1(const QString& programFolder, Dialogs& dialogs, QWidget* parent = nullptr);
    ~TForm1() override;

    // Where the pointer is, in global coordinates; QCursor::pos by default.
    void setPointerPositionSource(PointerPosition source);
    // Today's local date for the recent-works lists; localToday by default.
    void setTodaySource(Today source);
    // How a stored work or its folder is opened; QDesktopServices::openUrl
    // by default.
    void setUrlOpener(OpenUrl opener);

    yomikura::StringGrid& resultGrid() { return m_resultGrid; }
    yomikura::StringGrid& catalogueGrid() { return m_catalogueGrid; }
    const std::set<int>& selectedRows() const { return SelectedRows; }
    int lastSelectedRow() const { return LastSelectedRow; }
    int grid1Cnt() const { return Grid1CNT; }
    int grid2Cnt() const { return Grid2CNT; }
    const QString& infoSw() const { return INFOSW; }
    // Until the catalogue has been checked and loaded behind the shown
    // window; commands are dropped meanwhile.
    bool startingUp() const { return m_startingUp; }

signals:
    void startUpFinished();

public slots:
    // Catalogue download, storing and the stored-works check.
    void Button1Click();
    void MenuItem1Click();
    void MenuItem3Click();

    // List commands.
    void Button2Click();
    void Button5Click();
    void Button3Click();
    void Button6Click();
    void MenuItem2Click();
    void MenuItem4Click();

    // The reader's library: the stored works that want storing again, and
    // the stored text (or its folder) of the row a menu was opened over.
    void listRevisedWorks();
    void openResultWork();
    void openResultFolder();
    void openCatalogueWork();
    void openCatalogueFolder();

    void Button4Click();

    // Marks and positioning in the result grid.
    void StringGrid1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& point);
    void StringGrid1DblClick();
    void PopupMenu1Popup();
    void PopupMenu2Popup();
    void MenuItem9Click();
    void MenuItem10Click();
    void MenuItem6Click();
    void MenuItem7Click();

    // Auto-scroll of the catalogue grid.
    void MenuItem12Click();
    void MenuItem13Click();
    void Timer1Timer();
    void StringGrid2MouseDown();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    void FormCreate();
    void FormDestroy();

    void SetGridMenu();
    void FileInfoGet();
    void ReadCSV();
    void NameSearch();

    void StringGrid1DrawCell(QPainter& painter, int col, int row, const QRect& rect);

private:
    void wireEvents();
    void loadCatalogueAtStart();
    // Clears what a killed store run or catalogue download left behind.
    void clearLeftovers();

    // Runs a command or a step of the start-up and reports its error, if any,
    // with the standard error report. The start-up goes on after a failed
    // step, because the later steps are needed by every command; and no error
    // unwinds through the toolkit's code, which is not built for it.
    void runReportingErrors(const std::function<void()>& command);
    // The one door of every handler: runs it that way unless a command (or
    // the start-up) is still running, in which case it is dropped. Input is
    // blocked during long work, but an action pressed through the
    // accessibility bus, a timer or a dialog's nested event loop would still
    // reach a handler.
    void runCommand(const std::function<void()>& command);
    // A slot for a control's signal that runs the handler through that door.
    std::function<void()> reported(void (TForm1::*handler)());
    void setColumnWidths();
    void fitOnScreen();
    // The window as the reader left it at the last close, from the settings
    // file beside the program; what the file lacks keeps its design value.
    void restoreLayout();
    void restoreCatalogueHeight();
    void rememberLayout() const;
    void setMessageListHeight(int height);

    // The start shared by every list command.
    void startList();
    // Shows the result grid's new rows, also when a list command failed
    // part-way, so the view never reads rows that are gone.
    template<typename Fill>
    void refillResultGrid(Fill&& fill);
    void showNewList();
    // An author or title search for the text typed in one box; the other box is emptied.
    using TypedSearch = int (*)(const yomikura::StringGrid& catalogue, const yomikura::SearchIndex& index,
                                std::string_view text, yomikura::StringGrid& result);
    void searchTyped(const QLineEdit& typed, QLineEdit& emptied, TypedSearch search);
    void listRecentWorks(int dateColumn);

    void showCatalogue(yomikura::StringGrid& loaded, yomikura::SearchIndex index,
                       const yomikura::CatalogueLoadResult& result);
    void showByteProgress(const ByteProgress& progress);
    void startStoreProgress(const std::vector<yomikura::MarkedWork>& works);
    void showStoreProgress(yomikura::StoreProgress& progress, const std::vector<yomikura::MarkedWork>& works,
                           StoreRunReport& report);
    void showProgressText();
    void hideProgressText();
    void clearStoredMarks(const std::vector<yomikura::WorkOutcome>& outcomes);
    // Adds a batch of lines to the message list, opening it if needed.
    void listMessages(const QStringList& lines);
    int messageListHeight() const;
    void collapseMessageList();
    void openMessageList();
    // The closing message of a command under the program's caption; none
    // when the window was closed during the command.
    void tell(const QString& text, Dialogs::Icon icon);
    int extractedCountBefore(int removed) const;

    void toggleMark(int row);
    void markRangeTo(int row);
    void showMarks();
    void showMarkedCount();
    void sortResultList(int col);
    void applySort();
    void showExtractedCount(int count);
    void openGridMenu(QMenu* menu, const QPoint& globalPoint, int row);

    // Takes over a look at the library made by a command's work: both grids
    // show its signs, and a record found damaged is told of once.
    void showLibraryLook(std::optional<LibraryLook> look);
    void enableOpeners(QAction* openWork, QAction* openFolder, const yomikura::StringGrid& grid, int row);
    void openStored(const yomikura::StringGrid& grid, int row, bool folder);

    GridCell cellUnderPointer(const StringGridView& view) const;
    void startAutoScroll(int interval);

    const std::filesystem::path m_programFolder;
    Dialogs& m_dialogs;
    PointerPosition m_pointerPosition;
    Today m_today;
    OpenUrl m_openUrl;
    // The library's web server: scheme, host and optional port.
    const std::string m_server;

    // The grids come before their views, which keep references to them.
    yomikura::StringGrid m_resultGrid;
    yomikura::StringGrid m_catalogueGrid;
    // Folded forms of the searched columns, made with each catalogue load.
    yomikura::SearchIndex m_searchIndex;

    LibraryLook m_libraryLook;

    CommandRunner m_runner;
    bool m_commandRunning = false;
    bool m_startingUp = true;
    // The window was closed during a command: it closes when that has ended.
    bool m_closeAfterCommand = false;
    // The heading line of the store run under way, until its first failure
    // has been listed.
    QListWidgetItem* m_runHeading = nullptr;
    // The message list's height when it opens: the reader's last, once set.
    int m_messageListOpenHeight = 50;
    // The row a keyboard-opened or right-clicked menu is for, until it shows.
    std::optional<int> m_menuRow;
    int m_sortColumn = -1;
    bool m_sortDescending = false;
    QSize m_designSize;
    const WindowSettings m_settings;
    WindowLayout m_remembered;
    bool m_fittedWithFrame = false;

    std::set<int> SelectedRows;
    int LastSelectedRow = -1;
    int Grid1CNT = 0;
    int Grid2CNT = 0;
    QString INFOSW;
};
