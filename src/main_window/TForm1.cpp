#include "TForm1.h"

#include "ByteProgress.h"
#include "Dialogs.h"
#include "LocaleText.h"
#include "StoreRunReport.h"
#include "StringGridView.h"
#include "WindowGeometry.h"
#include "base/FileLock.h"
#include "catalogue/CatalogueColumns.h"
#include "catalogue/CatalogueFetch.h"
#include "catalogue/CatalogueFile.h"
#include "catalogue/CatalogueLoader.h"
#include "grid/GridSort.h"
#include "library/LibraryFolder.h"
#include "library/LibraryRecord.h"
#include "library/LibrarySnapshot.h"
#include "library/RecordLedger.h"
#include "library/RevisedWorks.h"
#include "library/StoreProgress.h"
#include "library/StoreRun.h"
#include "library/StoredState.h"
#include "library/WorkFolder.h"
#include "net/HttpClient.h"
#include "search/RecentWorks.h"
#include "search/WorkSearch.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <exception>
#include <malloc.h>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace CatalogueColumn = yomikura::CatalogueColumn;
using yomikura::CatalogueFetchResult;
using yomikura::CatalogueFileInfo;
using yomikura::CatalogueLoadResult;
using yomikura::kCatalogueColumnCount;
using yomikura::kCatalogueColumnWidths;
using yomikura::kCatalogueFileName;
using yomikura::kResultColumnCount;
using yomikura::MarkedWork;
using yomikura::StringGrid;
using yomikura::WorkOutcome;

namespace {

constexpr int kFastScrollInterval = 50;
constexpr int kSlowScrollInterval = 200;
const QColor kMarkedRowColour(255, 255, 0);

std::filesystem::path toPath(const QString& text)
{
    return std::filesystem::path(text.toStdU16String());
}

QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

TForm1::TForm1(const QString& programFolder, Dialogs& dialogs, QWidget* parent)
    : QMainWindow(parent)
    , m_programFolder(toPath(programFolder))
    , m_dialogs(dialogs)
    , m_pointerPosition([] { return QCursor::pos(); })
    , m_today(yomikura::localToday)
    , m_openUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); })
    , m_server(yomikura::catalogueServer(qgetenv("YOMIKURA_SERVER").constData()))
    , m_resultGrid(kResultColumnCount, 1)
    , m_catalogueGrid(kCatalogueColumnCount, 10)
    , m_settings(programFolder)
{
    setupUi(this, m_resultGrid, m_catalogueGrid);
    wireEvents();
    FormCreate();
}

TForm1::~TForm1()
{
    FormDestroy();
    // The views read the grids to the last (a layout pass while they are
    // torn down asks for captions), and the grids are members, gone before
    // the base class deletes its children: the controls go first.
    delete takeCentralWidget();
}

void TForm1::setPointerPositionSource(PointerPosition source)
{
    m_pointerPosition = std::move(source);
}

void TForm1::setTodaySource(Today source)
{
    m_today = std::move(source);
}

void TForm1::setUrlOpener(OpenUrl opener)
{
    m_openUrl = std::move(opener);
}

void TForm1::wireEvents()
{
    connect(Button1, &QPushButton::clicked, this, reported(&TForm1::Button1Click));
    connect(Button2, &QPushButton::clicked, this, reported(&TForm1::Button2Click));
    connect(Button5, &QPushButton::clicked, this, reported(&TForm1::Button5Click));
    connect(Button3, &QPushButton::clicked, this, reported(&TForm1::Button3Click));
    connect(Button6, &QPushButton::clicked, this, reported(&TForm1::Button6Click));
    connect(Button4, &QPushButton::clicked, this, reported(&TForm1::Button4Click));
    // Enter in a search box searches, as its button would.
    connect(Edit2, &QLineEdit::returnPressed, this, reported(&TForm1::Button2Click));
    connect(Edit4, &QLineEdit::returnPressed, this, reported(&TForm1::Button5Click));

    connect(StringGrid1, &StringGridView::gridMousePressed, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& point) {
                runCommand([&] { StringGrid1MouseDown(button, modifiers, point); });
            });
    connect(StringGrid1, &StringGridView::gridDoubleClicked, this, reported(&TForm1::StringGrid1DblClick));
    connect(StringGrid1, &StringGridView::gridContextMenuRequested, PopupMenu1,
            [this](const QPoint& globalPoint, int row) { openGridMenu(PopupMenu1, globalPoint, row); });
    connect(StringGrid1, &StringGridView::markToggleRequested, this, [this](int row) {
        runCommand([this, row] { toggleMark(row); });
        // An accessible toggle changed the view's selection itself; dropped
        // while a command runs, it must not leave the selection off the marks.
        StringGrid1->setMarkedRows(SelectedRows);
    });
    connect(StringGrid1, &StringGridView::markRangeRequested, this,
            [this](int row) { runCommand([this, row] { markRangeTo(row); }); });
    connect(StringGrid1, &StringGridView::markAllRequested, this, reported(&TForm1::MenuItem9Click));
    connect(StringGrid1, &StringGridView::clearMarksRequested, this, reported(&TForm1::MenuItem10Click));
    StringGrid1->setSortableByHeader(true);
    connect(StringGrid1, &StringGridView::headerClicked, this,
            [this](int col) { runCommand([this, col] { sortResultList(col); }); });
    StringGrid1->setDrawCellHandler([this](QPainter& painter, int col, int row, const QRect& rect) {
        StringGrid1DrawCell(painter, col, row, rect);
    });

    connect(StringGrid2, &StringGridView::gridMousePressed, this, reported(&TForm1::StringGrid2MouseDown));
    connect(StringGrid2, &StringGridView::gridContextMenuRequested, PopupMenu2,
            [this](const QPoint& globalPoint, int row) { openGridMenu(PopupMenu2, globalPoint, row); });
    // Esc anywhere in the window stops the auto-scroll, as a press on the
    // catalogue grid does.
    auto* stopScrolling = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(stopScrolling, &QShortcut::activated, this, reported(&TForm1::StringGrid2MouseDown));

    connect(PopupMenu1, &QMenu::aboutToShow, this, reported(&TForm1::PopupMenu1Popup));
    connect(PopupMenu2, &QMenu::aboutToShow, this, reported(&TForm1::PopupMenu2Popup));

    // A menu command runs from the event loop, never inside the call that
    // chose it: a screen reader pressing 書庫格納 through the accessibility
    // bus gets its answer at once, not when the final dialog is closed.
    connect(MenuItem1, &QAction::triggered, this, reported(&TForm1::MenuItem1Click), Qt::QueuedConnection);
    connect(MenuItem3, &QAction::triggered, this, reported(&TForm1::MenuItem3Click), Qt::QueuedConnection);
    connect(MenuItem4, &QAction::triggered, this, reported(&TForm1::MenuItem4Click), Qt::QueuedConnection);
    connect(MenuItem9, &QAction::triggered, this, reported(&TForm1::MenuItem9Click), Qt::QueuedConnection);
    connect(MenuItem10, &QAction::triggered, this, reported(&TForm1::MenuItem10Click), Qt::QueuedConnection);
    connect(MenuItem6, &QAction::triggered, this, reported(&TForm1::MenuItem6Click), Qt::QueuedConnection);
    connect(MenuItem7, &QAction::triggered, this, reported(&TForm1::MenuItem7Click), Qt::QueuedConnection);
    connect(MenuItem2, &QAction::triggered, this, reported(&TForm1::MenuItem2Click), Qt::QueuedConnection);
    connect(MenuItem12, &QAction::triggered, this, reported(&TForm1::MenuItem12Click), Qt::QueuedConnection);
    connect(MenuItem13, &QAction::triggered, this, reported(&TForm1::MenuItem13Click), Qt::QueuedConnection);
    for (QAction* item : {UpdateStoredItem1, UpdateStoredItem2}) {
        connect(item, &QAction::triggered, this, reported(&TForm1::listRevisedWorks), Qt::QueuedConnection);
    }
    connect(OpenWorkItem1, &QAction::triggered, this, reported(&TForm1::openResultWork),
            Qt::QueuedConnection);
    connect(OpenFolderItem1, &QAction::triggered, this, reported(&TForm1::openResultFolder),
            Qt::QueuedConnection);
    connect(OpenWorkItem2, &QAction::triggered, this, reported(&TForm1::openCatalogueWork),
            Qt::QueuedConnection);
    connect(OpenFolderItem2, &QAction::triggered, this, reported(&TForm1::openCatalogueFolder),
            Qt::QueuedConnection);

    // The auto-scroll is no command: it goes on while a command runs or
    // shows its dialog, and it starts none.
    connect(Timer1, &QTimer::timeout, this, [this] { runReportingErrors([this] { Timer1Timer(); }); });
    connect(&m_runner, &CommandRunner::cancelRequested, this,
            [this] { ProgressTitle->setText(QStringLiteral("中止しています…")); });
}

// ---------------------------------------------------------------- start-up and exit

void TForm1::FormCreate()
{
    // No command may start on a half-built window, nor before the catalogue
    // has been loaded behind it.
    m_commandRunning = true;
    runReportingErrors([this] { setColumnWidths(); });
    runReportingErrors([this] { restoreLayout(); });
    runReportingErrors([this] { SetGridMenu(); });
    runReportingErrors([this] {
        m_designSize = size();
        fitOnScreen();
        if (m_remembered.maximized) {
            setWindowState(windowState() | Qt::WindowMaximized);
        }
    });
    runReportingErrors([this] { collapseMessageList(); });
    runReportingErrors([this] { StringGrid1->setRowSelect(true); });
    runReportingErrors([this] {
        SelectedRows.clear();
        LastSelectedRow = -1;
        showMarkedCount();
    });
    runReportingErrors([this] { yomikura::WorkFolder(m_programFolder).createHidden(); });
    // The window is shown at once, as fast as with no catalogue; the file is
    // checked and loaded from the event loop, over the shown window.
    QMetaObject::invokeMethod(this, &TForm1::loadCatalogueAtStart, Qt::QueuedConnection);
}

void TForm1::loadCatalogueAtStart()
{
    const auto ended = qScopeGuard([this] {
        m_commandRunning = false;
        m_startingUp = false;
        emit startUpFinished();
        if (m_closeAfterCommand) {
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        }
    });
    runReportingErrors([this] { clearLeftovers(); });
    runReportingErrors([this] { FileInfoGet(); });
    if (INFOSW.isEmpty()) {
        runReportingErrors([this] { ReadCSV(); });
    }
    // Without a catalogue the reader's first step is 再取得; otherwise a search.
    (INFOSW.isEmpty() ? static_cast<QWidget*>(Edit2) : Button1)->setFocus();
}

void TForm1::clearLeftovers()
{
    // What a killed run left would otherwise stay until the next command of
    // its kind. Clearing may walk the whole library, so it runs behind the
    // shown window; a copy of the program storing or fetching meanwhile
    // holds its lock, and then its files are left alone.
    const std::filesystem::path programFolder = m_programFolder;
    m_runner.run([&programFolder](std::stop_token) {
        yomikura::LibraryFolder(programFolder).clearLeftovers();
        yomikura::clearCatalogueLeftovers(programFolder);
    });
}

void TForm1::FormDestroy()
{
    SelectedRows.clear();
}

void TForm1::runReportingErrors(const std::function<void()>& command)
{
    try {
        command();
    } catch (const std::exception& error) {
        m_dialogs.showErrorReport(QString::fromUtf8(error.what()));
    }
}

void TForm1::runCommand(const std::function<void()>& command)
{
    if (m_commandRunning) {
        return;
    }
    m_commandRunning = true;
    const auto ended = qScopeGuard([this] {
        m_commandRunning = false;
        if (m_closeAfterCommand) {
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        }
    });
    runReportingErrors(command);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // A long command is cancelled as Esc would, and the window closes when
    // it has ended, so no download goes on behind a window that is gone.
    if (m_runner.isRunning()) {
        m_closeAfterCommand = true;
        m_runner.cancel();
        event->ignore();
        return;
    }
    rememberLayout();
    QMainWindow::closeEvent(event);
}

std::function<void()> TForm1::reported(void (TForm1::*handler)())
{
    return [this, handler] { runCommand([this, handler] { (this->*handler)(); }); };
}

void TForm1::setColumnWidths()
{
    for (int col = 0; col < kResultColumnCount; ++col) {
        StringGrid1->setColWidth(col, kCatalogueColumnWidths[static_cast<std::size_t>(col)]);
    }
    for (int col = 0; col < kCatalogueColumnCount; ++col) {
        StringGrid2->setColWidth(col, kCatalogueColumnWidths[static_cast<std::size_t>(col)]);
    }
}

void TForm1::SetGridMenu()
{
    yomikura::writeCaptions(m_resultGrid);
    yomikura::writeCaptions(m_catalogueGrid);
    StringGrid1->gridChanged();
    StringGrid2->gridChanged();
}

void TForm1::FileInfoGet()
{
    INFOSW.clear();
    const CatalogueFileInfo info = yomikura::catalogueFileInfo(m_programFolder);
    if (!info.exists) {
        INFOSW = QStringLiteral("NG");
        m_dialogs.showMessage(
            QStringLiteral("青空文庫"),
            QStringLiteral("作家別作品一覧情報ファイルが存在しません。\r\n再取得してください・・・"),
            Dialogs::Icon::Error);
        return;
    }
    Edit1->setText(toQString(kCatalogueFileName));
    if (info.modified) {
        Edit3->setText(LocaleText::dateTimeText(*info.modified));
    }
}

void TForm1::ReadCSV()
{
    // The file is read into a grid of its own while the window goes on
    // painting the old one; a load that fails leaves the catalogue as it was.
    StringGrid loaded(kCatalogueColumnCount);
    for (int col = 0; col < kCatalogueColumnCount; ++col) {
        loaded.setCell(col, 0, m_catalogueGrid.cell(col, 0));
    }
    const std::filesystem::path file = yomikura::catalogueFilePath(m_programFolder);
    const std::filesystem::path library = yomikura::WorkFolder(m_programFolder).libraryFolder();
    yomikura::SearchIndex index;
    std::optional<LibraryLook> look;
    const CatalogueLoadResult result = m_runner.run([&](std::stop_token) {
        const CatalogueLoadResult read = yomikura::ReadCSV(file, loaded);
        index = yomikura::SearchIndex(loaded);
        // The grid is the worker's own until it is shown.
        yomikura::LibraryRecord record(library);
        look = LibraryLook::tryTake(record, loaded);
        return read;
    });
    showCatalogue(loaded, std::move(index), result);
    showLibraryLook(std::move(look));
}

void TForm1::showCatalogue(StringGrid& loaded, yomikura::SearchIndex index, const CatalogueLoadResult& result)
{
    m_catalogueGrid.swap(loaded);
    m_searchIndex = std::move(index);
    StringGrid2->gridChanged();
    Edit5->setText(LocaleText::countText(result.count));
}

void TForm1::fitOnScreen()
{
    // The design (or remembered) size shrinks to fit a small or highly scaled
    // screen, so the whole window opens on it; a remembered place is kept
    // only while the window lies whole on a screen there.
    const QScreen* shown = screen();
    if (!shown) {
        return;
    }
    const QMargins frame = WindowGeometry::frameMargins(*this);
    const QSize size = m_remembered.size.value_or(m_designSize);
    if (!m_remembered.position) {
        setGeometry(WindowGeometry::fitOnScreen(size, shown->availableGeometry(), frame));
        return;
    }
    QList<QRect> screens;
    for (const QScreen* each : QGuiApplication::screens()) {
        screens.append(each->availableGeometry());
    }
    setGeometry(WindowGeometry::placeAgain(QRect(*m_remembered.position, size), screens,
                                           shown->availableGeometry(), frame));
}

void TForm1::restoreLayout()
{
    m_remembered = m_settings.load();
    StringGrid1->setColWidths(m_remembered.resultColumnWidths);
    StringGrid2->setColWidths(m_remembered.catalogueColumnWidths);
    if (m_remembered.sortColumn) {
        m_sortColumn = *m_remembered.sortColumn;
        m_sortDescending = m_remembered.sortDescending;
        StringGrid1->setSortIndicator(m_sortColumn, m_sortDescending);
    }
}

// The splitter shares out the height the window has once it is laid out, so
// the catalogue grid gets its remembered height only then.
void TForm1::restoreCatalogueHeight()
{
    if (!m_remembered.catalogueHeight) {
        return;
    }
    if (QLayout* form = layout()) {
        form->activate();
    }
    const QList<int> sizes = Splitter1->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    const int lowest = StringGrid2->minimumHeight();
    const int catalogue = std::clamp(*m_remembered.catalogueHeight, lowest, std::max(lowest, total - 1));
    Splitter1->setSizes({total - catalogue, catalogue});
}

void TForm1::rememberLayout() const
{
    WindowLayout layout;
    const QRect normal = isMaximized() || isFullScreen() ? normalGeometry() : geometry();
    layout.size = normal.size();
    layout.position = normal.topLeft();
    layout.maximized = isMaximized();
    layout.catalogueHeight = Splitter1->sizes().value(1);
    for (const int width : StringGrid1->colWidths()) {
        layout.resultColumnWidths.emplace_back(width);
    }
    for (const int width : StringGrid2->colWidths()) {
        layout.catalogueColumnWidths.emplace_back(width);
    }
    if (m_sortColumn >= 0) {
        layout.sortColumn = m_sortColumn;
        layout.sortDescending = m_sortDescending;
    }
    // A settings file that cannot be written costs the reader the layout of
    // this run, nothing more: nothing to report.
    m_settings.save(layout);
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Before the first show the window system's frame was a guess; now it is
    // known, so the window is fitted once more.
    if (!m_fittedWithFrame) {
        m_fittedWithFrame = true;
        if (!isMaximized()) {
            fitOnScreen();
        }
        restoreCatalogueHeight();
    }
}

void TForm1::setMessageListHeight(int height)
{
    const QList<int> sizes = MessageSplitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    MessageSplitter->setSizes({std::max(0, total - height), height});
    // Collapsed, the list is out of sight and out of the Tab order.
    ListBox1->setFocusPolicy(height > 0 ? Qt::StrongFocus : Qt::NoFocus);
}

int TForm1::messageListHeight() const
{
    return MessageSplitter->sizes().value(1);
}

void TForm1::collapseMessageList()
{
    // The height the reader gave the list is kept for when it opens again.
    if (const int shown = messageListHeight(); shown > 0) {
        m_messageListOpenHeight = shown;
    }
    setMessageListHeight(0);
}

void TForm1::openMessageList()
{
    if (messageListHeight() == 0) {
        setMessageListHeight(m_messageListOpenHeight);
    }
}

void TForm1::Button4Click()
{
    yomikura::WorkFolder(m_programFolder).remove();
    // The exit ends the program without closing the window first.
    rememberLayout();
    QCoreApplication::quit();
}

// ---------------------------------------------------------------- catalogue download

void TForm1::Button1Click()
{
    yomikura::HttpClient client;
    if (!client.tlsAvailable()) {
        m_dialogs.showMessage(
            Dialogs::programCaption(),
            QStringLiteral("OpenSSLの初期化に失敗しました。\r\nネット環境を確認し、再起動してください・・・"),
            Dialogs::Icon::Error);
        return;
    }

    hideProgressText();
    ByteProgress progress;
    const std::string server = m_server;
    yomikura::SearchIndex index;
    const std::filesystem::path library = yomikura::WorkFolder(m_programFolder).libraryFolder();
    std::optional<LibraryLook> look;
    CatalogueFetchResult fetched = m_runner.run(
        [&](std::stop_token stop) {
            CatalogueFetchResult result =
                yomikura::fetchCatalogue(client, server, m_programFolder, m_catalogueGrid,
                                         [&](std::uint64_t received, std::optional<std::uint64_t> total) {
                                             progress.report(received, total);
                                             return !stop.stop_requested();
                                         });
            if (result.fetched()) {
                index = yomikura::SearchIndex(*result.catalogue);
                yomikura::LibraryRecord record(library);
                look = LibraryLook::tryTake(record, *result.catalogue);
            }
            return result;
        },
        [&] { showByteProgress(progress); });
    ProgressBar1->setRange(0, std::max(1, ProgressBar1->maximum()));
    ProgressBar1->setValue(0);

    if (!fetched.fetched()) {
        tell(QStringLiteral("作家別作品一覧取得に失敗しました。\r\n再度実行してください。"),
             Dialogs::Icon::Error);
        return;
    }
    tell(QStringLiteral("作家別作品一覧のダウンロードが完了しました。"), Dialogs::Icon::Information);
    FileInfoGet();
    if (INFOSW.isEmpty()) {
        // The file was loaded before it replaced the old one: reading it
        // again would give the same grid.
        showCatalogue(*fetched.catalogue, std::move(index), fetched.load);
        showLibraryLook(std::move(look));
    }
    // The old catalogue's many small cells go back to the system now, not
    // when the heap happens to shrink.
    fetched.catalogue.reset();
    malloc_trim(0);
}

void TForm1::showByteProgress(const ByteProgress& progress)
{
    const std::uint64_t total = progress.total();
    if (total == 0) {
        ProgressBar1->setRange(0, 0); // a busy bar while the size is unknown
        return;
    }
    // The bar counts in kilobytes, so an archive of any size fits its range.
    ProgressBar1->setRange(0, static_cast<int>(std::min<std::uint64_t>(total / 1024 + 1, INT_MAX)));
    ProgressBar1->setValue(static_cast<int>(std::min<std::uint64_t>(progress.received() / 1024, INT_MAX)));
}

// ---------------------------------------------------------------- storing and the stored-works check

void TForm1::MenuItem1Click()
{
    const std::vector<MarkedWork> works = yomikura::collectMarkedWorks(m_resultGrid, SelectedRows);
    if (works.empty()) {
        m_dialogs.showMessage(
            Dialogs::programCaption(),
            QStringLiteral("格納する作品が選択されていません。\r\nダブルクリックで指定してください。"),
            Dialogs::Icon::Warning);
        return;
    }
    // One writer per library: two runs on one work folder would empty it
    // under each other. Without a lock file at all the run goes on and
    // reports what fails, as it would have.
    const yomikura::WorkFolder folders(m_programFolder);
    bool heldByAnother = false;
    std::optional<yomikura::FileLock> lock =
        yomikura::LibraryFolder::tryLock(folders.libraryFolder(), &heldByAnother);
    if (heldByAnother) {
        m_dialogs.showMessage(
            Dialogs::programCaption(),
            QStringLiteral("別のヨミクラが書庫に格納中です。終わってから実行してください。"),
            Dialogs::Icon::Warning);
        return;
    }
    startStoreProgress(works);

    yomikura::HttpClient client;
    yomikura::StoreProgress progress;
    StoreRunReport report;
    const StringGrid& catalogue = m_catalogueGrid;
    std::optional<LibraryLook> look;
    const std::vector<WorkOutcome> outcomes = m_runner.run(
        [&](std::stop_token stop) {
            // The record is the worker's: opened, written and looked at on
            // this thread only. Its rows are committed after the run's flush.
            yomikura::LibraryRecord record(folders.libraryFolder());
            yomikura::RecordLedger ledger(record);
            std::vector<WorkOutcome> stored =
                yomikura::storeWorks(works, folders, client, progress, stop, &ledger);
            look = LibraryLook::tryTake(record, catalogue);
            return stored;
        },
        [&] { showStoreProgress(progress, works, report); });
    // Another copy may store while this one's dialog waits.
    lock.reset();
    showLibraryLook(std::move(look));

    m_runHeading = nullptr;
    clearStoredMarks(outcomes);
    if (report.cancelled() > 0) {
        tell(QStringLiteral("書庫格納を中止しました。\r\n") + report.countsLine(),
             Dialogs::Icon::Information);
    } else if (report.failed() > 0) {
        tell(QStringLiteral("書庫格納時にエラーが発生しました。\r\n") + report.countsLine(),
             Dialogs::Icon::Error);
    } else {
        tell(QStringLiteral("選択した作品を書庫に格納しました。\r\n") + report.countsLine(),
             Dialogs::Icon::Information);
    }
}

void TForm1::startStoreProgress(const std::vector<MarkedWork>& works)
{
    ProgressBar1->setRange(0, static_cast<int>(works.size()));
    ProgressBar1->setValue(0);
    ProgressBar1->setFormat(QStringLiteral("%v / %m"));
    ProgressBar1->setTextVisible(true);
    ProgressTitle->clear();
    ProgressTitle->show();
    showProgressText();
    ListBox1->addItem(StoreRunReport::headingLine(QDateTime::currentDateTime(), works.size()));
    m_runHeading = ListBox1->item(ListBox1->count() - 1);
}

void TForm1::hideProgressText()
{
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setAccessibleDescription(QString());
    ProgressTitle->clear();
    ProgressTitle->hide();
}

void TForm1::showStoreProgress(yomikura::StoreProgress& progress, const std::vector<MarkedWork>& works,
                               StoreRunReport& report)
{
    const std::size_t started = progress.worksStarted();
    if (started != static_cast<std::size_t>(ProgressBar1->value())) {
        ProgressBar1->setValue(static_cast<int>(started));
        showProgressText();
        if (started >= 1 && started <= works.size()) {
            ProgressTitle->setText(toQString(works[started - 1].title));
        }
    }
    QStringList failures;
    for (const WorkOutcome& done : progress.takeFinished()) {
        report.add(done);
        if (yomikura::isFailure(done.outcome)) {
            failures.append(StoreRunReport::failureLine(done));
        }
    }
    listMessages(failures);
}

void TForm1::showProgressText()
{
    // The bar's text is painted, not read out; its description carries the
    // same words to a screen reader.
    ProgressBar1->setAccessibleDescription(ProgressBar1->text());
}

void TForm1::clearStoredMarks(const std::vector<WorkOutcome>& outcomes)
{
    // Works that failed or were cancelled stay marked, so storing again
    // retries just them.
    const bool anyFailed = std::any_of(outcomes.begin(), outcomes.end(), [](const WorkOutcome& done) {
        return yomikura::isFailure(done.outcome);
    });
    if (!anyFailed) {
        SelectedRows.clear();
    }
    for (const WorkOutcome& done : outcomes) {
        if (!yomikura::isFailure(done.outcome)) {
            SelectedRows.erase(done.work.row);
        }
    }
    showMarks();
}

void TForm1::listMessages(const QStringList& lines)
{
    if (lines.isEmpty()) {
        return;
    }
    // One append and one scroll for the whole batch: a run of thousands of
    // failures must not lay out and scroll the list once per line.
    openMessageList();
    ListBox1->addItems(lines);
    if (m_runHeading) {
        // Lines of earlier runs stay above; the run's first lines show
        // from its heading on.
        ListBox1->scrollToItem(m_runHeading, QAbstractItemView::PositionAtTop);
        m_runHeading = nullptr;
    } else {
        ListBox1->scrollToBottom();
    }
}

void TForm1::tell(const QString& text, Dialogs::Icon icon)
{
    // A window closed during the command is on its way out: no dialog keeps
    // the program alive after the run has ended.
    if (m_closeAfterCommand) {
        return;
    }
    m_dialogs.showMessage(Dialogs::programCaption(), text, icon);
}

void TForm1::MenuItem3Click()
{
    hideProgressText();
    ProgressBar1->setMaximum(m_resultGrid.rowCount());
    const std::filesystem::path library = yomikura::WorkFolder(m_programFolder).libraryFolder();
    const StringGrid& catalogue = m_catalogueGrid;
    std::optional<LibraryLook> look;
    const yomikura::LibrarySnapshot stored = m_runner.run([&](std::stop_token) {
        yomikura::LibraryRecord record(library);
        yomikura::LibrarySnapshot read = yomikura::LibrarySnapshot::read(record);
        look = LibraryLook::tryTake(record, catalogue);
        return read;
    });
    showLibraryLook(std::move(look));

    const int removed = yomikura::removeStoredWorks(m_resultGrid, stored, SelectedRows).removed;
    if (removed > 0) {
        // The anchor's row may be gone; a Shift-press starts afresh.
        LastSelectedRow = -1;
    }
    StringGrid1->gridChanged();
    showMarks();
    showExtractedCount(extractedCountBefore(removed) - removed);
    ProgressBar1->setValue(0);

    const QString text =
        removed == 0
            ? QStringLiteral("一致する格納済み作品はありませんでした。")
            : QString::number(removed) +
                  QStringLiteral(
                      "件の作品が既にダウンロード済みです。\r\nこれら作品を抽出結果から除外しました。");
    tell(text, Dialogs::Icon::Information);
}

int TForm1::extractedCountBefore(int removed) const
{
    // Before any list 抽出数 is empty: the grid itself knows the count.
    return LocaleText::parseCount(Edit6->text()).value_or(m_resultGrid.rowCount() - 1 + removed);
}

// ---------------------------------------------------------------- list commands

void TForm1::startList()
{
    ProgressBar1->setValue(0);
    hideProgressText();
    collapseMessageList();
    // Marks designate works: the works of the old list are gone.
    SelectedRows.clear();
    LastSelectedRow = -1;
}

template<typename Fill>
void TForm1::refillResultGrid(Fill&& fill)
{
    int count = 0;
    try {
        count = fill();
    } catch (...) {
        showNewList();
        throw;
    }
    showNewList();
    showExtractedCount(count);
}

void TForm1::showExtractedCount(int count)
{
    // Screen readers hear of every list from the box itself: setText tells
    // them of the new text, a count the same as before included.
    Edit6->setText(LocaleText::countText(count));
    StringGrid1->setPlaceholderText(count == 0 ? QStringLiteral("該当する作品はありません") : QString());
    Edit6->setAccessibleDescription(count == 0 ? QStringLiteral("該当する作品はありません")
                                               : QStringLiteral("%1件").arg(Edit6->text()));
}

void TForm1::showNewList()
{
    StringGrid1->setMarkedRows(SelectedRows);
    showMarkedCount();
    // The list was cut back to its header before it was filled again, which
    // brings a string grid back to its first row; the view only sees the end
    // result, so it is taken there explicitly.
    StringGrid1->gridChanged();
    // The sort the reader chose by a caption holds for every list after it,
    // and from one run to the next.
    if (m_sortColumn >= 0) {
        applySort();
    }
    StringGrid1->setTopRow(1);
    StringGrid1->setRow(1);
    // A new list starts at its first cell, with No, 作者名 and 作品名 in view,
    // wherever the last one was scrolled sideways.
    StringGrid1->setCol(0);
    StringGrid1->setLeftCol(0);
}

void TForm1::NameSearch()
{
    searchTyped(*Edit2, *Edit4, yomikura::searchAuthors);
}

void TForm1::Button2Click()
{
    NameSearch();
}

void TForm1::Button5Click()
{
    searchTyped(*Edit4, *Edit2, yomikura::searchTitles);
}

void TForm1::searchTyped(const QLineEdit& typed, QLineEdit& emptied, TypedSearch search)
{
    startList();
    emptied.clear();
    const QByteArray text = typed.text().toUtf8();
    refillResultGrid([this, &text, search] {
        return search(m_catalogueGrid, m_searchIndex,
                      std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
                      m_resultGrid);
    });
}

void TForm1::listRecentWorks(int dateColumn)
{
    const std::chrono::year_month_day today = m_today();
    startList();
    refillResultGrid([this, dateColumn, today] {
        return yomikura::listRecentWorks(m_catalogueGrid, dateColumn, today, m_resultGrid);
    });
}

void TForm1::Button3Click()
{
    listRecentWorks(CatalogueColumn::Published);
}

void TForm1::Button6Click()
{
    listRecentWorks(CatalogueColumn::Updated);
}

void TForm1::MenuItem2Click()
{
    Edit2->setText(toQString(m_catalogueGrid.cell(CatalogueColumn::Author, Grid2CNT)));
    NameSearch();
}

void TForm1::MenuItem4Click()
{
    Edit2->setText(toQString(m_resultGrid.cell(CatalogueColumn::Author, Grid1CNT)));
    NameSearch();
}

// ---------------------------------------------------------------- marks and positioning

GridCell TForm1::cellUnderPointer(const StringGridView& view) const
{
    return view.mouseToCell(view.mapFromGlobal(m_pointerPosition()));
}

void TForm1::StringGrid1DblClick()
{
    toggleMark(cellUnderPointer(*StringGrid1).row);
}

void TForm1::StringGrid1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                                  const QPoint& point)
{
    if (button != Qt::LeftButton) {
        return;
    }
    if (modifiers.testFlag(Qt::ShiftModifier)) {
        markRangeTo(StringGrid1->mouseToCell(point).row);
    }
    showMarks();
}

void TForm1::toggleMark(int row)
{
    if (row <= 0 || m_resultGrid.cell(CatalogueColumn::No, row).empty()) {
        return;
    }
    if (SelectedRows.erase(row) == 0) {
        SelectedRows.insert(row);
    }
    LastSelectedRow = row;
    showMarks();
}

void TForm1::markRangeTo(int row)
{
    if (row <= 0 || LastSelectedRow < 1) {
        return;
    }
    for (int marked = std::min(LastSelectedRow, row); marked <= std::max(LastSelectedRow, row); ++marked) {
        SelectedRows.insert(marked);
    }
    showMarks();
}

void TForm1::showMarks()
{
    // The view's selection mirrors the marks, so a screen reader hears a
    // marked work as selected.
    StringGrid1->setMarkedRows(SelectedRows);
    StringGrid1->repaintGrid();
    showMarkedCount();
}

void TForm1::showMarkedCount()
{
    // A mark beyond the last row designates no work.
    const auto marked =
        std::distance(SelectedRows.lower_bound(1), SelectedRows.lower_bound(m_resultGrid.rowCount()));
    const QString text = LocaleText::countText(static_cast<int>(marked));
    if (text == MarkedCountBox->text()) {
        return;
    }
    // The box tells screen readers of its new text itself, as Edit6 does.
    MarkedCountBox->setText(text);
    MarkedCountBox->setAccessibleDescription(QStringLiteral("%1件").arg(text));
}

void TForm1::StringGrid1DrawCell(QPainter& painter, int col, int row, const QRect& rect)
{
    const bool marked = row >= 1 && SelectedRows.contains(row);
    painter.save();
    painter.setClipRect(rect);
    painter.fillRect(rect, marked ? kMarkedRowColour : QColor(Qt::white));
    painter.setPen(Qt::black);
    StringGridView::drawCellText(painter, rect, toQString(m_resultGrid.cell(col, row)), StringGrid1->font());
    painter.restore();
}

void TForm1::PopupMenu1Popup()
{
    Grid1CNT = m_menuRow.value_or(cellUnderPointer(*StringGrid1).row);
    m_menuRow.reset();
    enableOpeners(OpenWorkItem1, OpenFolderItem1, m_resultGrid, Grid1CNT);
}

void TForm1::PopupMenu2Popup()
{
    Grid2CNT = m_menuRow.value_or(cellUnderPointer(*StringGrid2).row);
    m_menuRow.reset();
    enableOpeners(OpenWorkItem2, OpenFolderItem2, m_catalogueGrid, Grid2CNT);
}

void TForm1::openGridMenu(QMenu* menu, const QPoint& globalPoint, int row)
{
    // A right-click names the row under the pointer, Shift+F10 or the Menu
    // key the cursor's row: the menu's 作家名で検索 searches that one.
    m_menuRow = row;
    menu->popup(globalPoint);
}

void TForm1::MenuItem9Click()
{
    SelectedRows.clear();
    for (int row = 1; row < m_resultGrid.rowCount(); ++row) {
        SelectedRows.insert(SelectedRows.end(), row);
    }
    showMarks();
}

void TForm1::MenuItem10Click()
{
    SelectedRows.clear();
    showMarks();
}

void TForm1::MenuItem6Click()
{
    StringGrid1->setTopRow(1);
    StringGrid1->setLeftCol(1);
}

void TForm1::MenuItem7Click()
{
    const int lastRow = m_resultGrid.rowCount() - 1;
    if (lastRow < 1) {
        return;
    }
    StringGrid1->setRow(lastRow);
    StringGrid1->setTopRow(lastRow);
}

void TForm1::sortResultList(int col)
{
    m_sortDescending = m_sortColumn == col && !m_sortDescending;
    m_sortColumn = col;
    applySort();
}

void TForm1::applySort()
{
    const std::vector<int> newRowOf = yomikura::sortRows(m_resultGrid, m_sortColumn, m_sortDescending);
    // Marks designate works: each follows its row to where the sort put it.
    std::set<int> moved;
    for (const int row : SelectedRows) {
        moved.insert(newRowOf.at(static_cast<std::size_t>(row)));
    }
    SelectedRows.swap(moved);
    if (LastSelectedRow >= 1) {
        LastSelectedRow = newRowOf.at(static_cast<std::size_t>(LastSelectedRow));
    }
    StringGrid1->gridChanged();
    StringGrid1->setSortIndicator(m_sortColumn, m_sortDescending);
    showMarks();
}

// ---------------------------------------------------------------- auto-scroll

void TForm1::startAutoScroll(int interval)
{
    Timer1->setInterval(interval);
    if (!Timer1->isActive()) {
        Timer1->start();
    }
}

void TForm1::MenuItem12Click()
{
    startAutoScroll(kFastScrollInterval);
}

void TForm1::MenuItem13Click()
{
    startAutoScroll(kSlowScrollInterval);
}

void TForm1::Timer1Timer()
{
    StringGrid2->setRow(StringGrid2->row() + 1);
    StringGrid2->setTopRow(StringGrid2->row());
    if (StringGrid2->topRow() < m_catalogueGrid.rowCount() - 1) {
        StringGrid2->setTopRow(StringGrid2->topRow() + 1);
    } else {
        Timer1->stop();
    }
}

void TForm1::StringGrid2MouseDown()
{
    Timer1->stop();
}

// ---------------------------------------------------------------- the reader's library

void TForm1::showLibraryLook(std::optional<LibraryLook> look)
{
    if (!look) {
        return;
    }
    m_libraryLook = std::move(*look);
    StringGrid1->setWorkSigns(m_libraryLook.signs());
    StringGrid2->setWorkSigns(m_libraryLook.signs());
    if (const auto& movedTo = m_libraryLook.damagedMovedTo()) {
        tell(QStringLiteral(
                 "書庫の記録が壊れていたため、作り直しました。\r\n壊れた記録は %1 として残してあります。")
                 .arg(QString::fromStdU16String(movedTo->filename().u16string())),
             Dialogs::Icon::Information);
    }
}

void TForm1::listRevisedWorks()
{
    const std::filesystem::path library = yomikura::WorkFolder(m_programFolder).libraryFolder();
    const StringGrid& catalogue = m_catalogueGrid;
    std::optional<LibraryLook> look;
    const std::vector<int> rows = m_runner.run([&](std::stop_token) {
        yomikura::LibraryRecord record(library);
        LibraryLook taken = LibraryLook::take(record, catalogue);
        std::vector<int> revised = yomikura::revisedWorkRows(catalogue, *taken.snapshot());
        look = std::move(taken);
        return revised;
    });
    showLibraryLook(std::move(look));

    startList();
    refillResultGrid([this, &rows] {
        m_resultGrid.setRowCount(1);
        return yomikura::copyRows(m_catalogueGrid, rows, m_resultGrid);
    });
    if (rows.empty()) {
        tell(QStringLiteral("更新された格納済み作品はありません。"), Dialogs::Icon::Information);
    }
}

void TForm1::enableOpeners(QAction* openWork, QAction* openFolder, const StringGrid& grid, int row)
{
    const bool stored = m_libraryLook.storedText(grid, row).has_value();
    openWork->setEnabled(stored);
    openFolder->setEnabled(stored);
}

void TForm1::openStored(const StringGrid& grid, int row, bool folder)
{
    const std::optional<std::filesystem::path> text = m_libraryLook.storedText(grid, row);
    if (!text) {
        return;
    }
    const std::filesystem::path target = folder ? text->parent_path() : *text;
    const QString path = QString::fromStdU16String(target.u16string());
    if (!m_openUrl(QUrl::fromLocalFile(path))) {
        tell(QStringLiteral("%1 を開けませんでした。").arg(QDir::toNativeSeparators(path)),
             Dialogs::Icon::Warning);
    }
}

void TForm1::openResultWork()
{
    openStored(m_resultGrid, Grid1CNT, false);
}

void TForm1::openResultFolder()
{
    openStored(m_resultGrid, Grid1CNT, true);
}

void TForm1::openCatalogueWork()
{
    openStored(m_catalogueGrid, Grid2CNT, false);
}

void TForm1::openCatalogueFolder()
{
    openStored(m_catalogueGrid, Grid2CNT, true);
}
