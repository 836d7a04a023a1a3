#include "TForm1.h"

#include "Dialogs.h"
#include "InputBlocker.h"
#include "LocaleText.h"
#include "StringGridView.h"
#include "catalogue/CatalogueColumns.h"
#include "catalogue/CatalogueFile.h"
#include "catalogue/CatalogueLoader.h"
#include "library/WorkFolder.h"
#include "search/RecentWorks.h"
#include "search/WorkSearch.h"

#include <QAction>
#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace CatalogueColumn = yomikura::CatalogueColumn;
using yomikura::CatalogueFileInfo;
using yomikura::CatalogueLoadResult;
using yomikura::kCatalogueColumnCount;
using yomikura::kCatalogueColumnWidths;
using yomikura::kCatalogueFileName;
using yomikura::kResultColumnCount;
using yomikura::StringGrid;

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
    , m_resultGrid(kResultColumnCount, 1)
    , m_catalogueGrid(kCatalogueColumnCount, 10)
{
    setupUi(this, m_resultGrid, m_catalogueGrid);
    wireEvents();
    FormCreate();
}

TForm1::~TForm1()
{
    FormDestroy();
}

void TForm1::setPointerPositionSource(PointerPosition source)
{
    m_pointerPosition = std::move(source);
}

void TForm1::setTodaySource(Today source)
{
    m_today = std::move(source);
}

void TForm1::wireEvents()
{
    connect(Button1, &QPushButton::clicked, this, reported(&TForm1::Button1Click));
    connect(Button2, &QPushButton::clicked, this, reported(&TForm1::Button2Click));
    connect(Button5, &QPushButton::clicked, this, reported(&TForm1::Button5Click));
    connect(Button3, &QPushButton::clicked, this, reported(&TForm1::Button3Click));
    connect(Button6, &QPushButton::clicked, this, reported(&TForm1::Button6Click));
    connect(Button4, &QPushButton::clicked, this, reported(&TForm1::Button4Click));

    connect(StringGrid1, &StringGridView::gridMousePressed, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& point) {
                runCommand([&] { StringGrid1MouseDown(button, modifiers, point); });
            });
    connect(StringGrid1, &StringGridView::gridDoubleClicked, this, reported(&TForm1::StringGrid1DblClick));
    connect(StringGrid1, &StringGridView::gridContextMenuRequested, PopupMenu1,
            [this](const QPoint& globalPoint) { PopupMenu1->popup(globalPoint); });
    StringGrid1->setDrawCellHandler([this](QPainter& painter, int col, int row, const QRect& rect) {
        StringGrid1DrawCell(painter, col, row, rect);
    });

    connect(StringGrid2, &StringGridView::gridMousePressed, this, reported(&TForm1::StringGrid2MouseDown));
    connect(StringGrid2, &StringGridView::gridContextMenuRequested, PopupMenu2,
            [this](const QPoint& globalPoint) { PopupMenu2->popup(globalPoint); });

    connect(PopupMenu1, &QMenu::aboutToShow, this, reported(&TForm1::PopupMenu1Popup));
    connect(PopupMenu2, &QMenu::aboutToShow, this, reported(&TForm1::PopupMenu2Popup));

    connect(MenuItem1, &QAction::triggered, this, reported(&TForm1::MenuItem1Click));
    connect(MenuItem3, &QAction::triggered, this, reported(&TForm1::MenuItem3Click));
    connect(MenuItem4, &QAction::triggered, this, reported(&TForm1::MenuItem4Click));
    connect(MenuItem9, &QAction::triggered, this, reported(&TForm1::MenuItem9Click));
    connect(MenuItem10, &QAction::triggered, this, reported(&TForm1::MenuItem10Click));
    connect(MenuItem6, &QAction::triggered, this, reported(&TForm1::MenuItem6Click));
    connect(MenuItem7, &QAction::triggered, this, reported(&TForm1::MenuItem7Click));
    connect(MenuItem2, &QAction::triggered, this, reported(&TForm1::MenuItem2Click));
    connect(MenuItem12, &QAction::triggered, this, reported(&TForm1::MenuItem12Click));
    connect(MenuItem13, &QAction::triggered, this, reported(&TForm1::MenuItem13Click));

    connect(Timer1, &QTimer::timeout, this, reported(&TForm1::Timer1Timer));
}

// ---------------------------------------------------------------- start-up and exit

void TForm1::FormCreate()
{
    // The catalogue load lets events through while it runs; no command may
    // start on a half-built window.
    m_commandRunning = true;
    const auto ended = qScopeGuard([this] { m_commandRunning = false; });
    runReportingErrors([this] { setColumnWidths(); });
    runReportingErrors([this] { SetGridMenu(); });
    runReportingErrors([this] { FileInfoGet(); });
    if (INFOSW.isEmpty()) {
        runReportingErrors([this] { ReadCSV(); });
    }
    runReportingErrors([this] { lockWidth(); });
    runReportingErrors([this] { setMessageListHeight(0); });
    runReportingErrors([this] { StringGrid1->setRowSelect(true); });
    runReportingErrors([this] {
        SelectedRows.clear();
        LastSelectedRow = -1;
    });
    runReportingErrors([this] { yomikura::WorkFolder(m_programFolder).createHidden(); });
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
    const auto ended = qScopeGuard([this] { m_commandRunning = false; });
    runReportingErrors(command);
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
    if (!info.modified) {
        return;
    }
    Edit1->setText(toQString(kCatalogueFileName));
    Edit3->setText(LocaleText::dateTimeText(*info.modified));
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
    const CatalogueLoadResult result =
        InputBlocker::run([&file, &loaded] { return yomikura::ReadCSV(file, loaded); });

    m_catalogueGrid.swap(loaded);
    StringGrid2->gridChanged();
    Edit5->setText(LocaleText::countText(result.count));
}

void TForm1::lockWidth()
{
    setMinimumWidth(width());
    setMaximumWidth(width());
}

void TForm1::setMessageListHeight(int height)
{
    ListBox1->setFixedHeight(height);
}

void TForm1::Button4Click()
{
    yomikura::WorkFolder(m_programFolder).remove();
    QCoreApplication::quit();
}

// ---------------------------------------------------------------- commands of a later stage

void TForm1::Button1Click()
{
    // Not built yet: fetching a fresh catalogue comes with the download commands.
}

void TForm1::MenuItem1Click()
{
    // Not built yet: storing the marked works comes with the download commands.
}

void TForm1::MenuItem3Click()
{
    // Not built yet: checking the list against the stored works comes with the library commands.
}

// ---------------------------------------------------------------- list commands

void TForm1::startList()
{
    ProgressBar1->setValue(0);
    setMessageListHeight(0);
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
    Edit6->setText(LocaleText::countText(count));
}

void TForm1::showNewList()
{
    // The list was cut back to its header before it was filled again, which
    // brings a string grid back to its first row; the view only sees the end
    // result, so it is taken there explicitly.
    StringGrid1->gridChanged();
    StringGrid1->setTopRow(1);
    StringGrid1->setRow(1);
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
        return search(m_catalogueGrid,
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
    const GridCell cell = cellUnderPointer(*StringGrid1);
    if (cell.row == 0) {
        return;
    }
    if (m_resultGrid.cell(CatalogueColumn::No, cell.row).empty()) {
        return;
    }
    if (SelectedRows.erase(cell.row) == 0) {
        SelectedRows.insert(cell.row);
    }
    LastSelectedRow = cell.row;
    StringGrid1->repaintGrid();
}

void TForm1::StringGrid1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                                  const QPoint& point)
{
    const GridCell cell = StringGrid1->mouseToCell(point);
    if (cell.row <= 0) {
        return;
    }
    if (button != Qt::LeftButton) {
        return;
    }
    if (modifiers.testFlag(Qt::ShiftModifier) && LastSelectedRow >= 1) {
        const int startRow = std::min(LastSelectedRow, cell.row);
        const int endRow = std::max(LastSelectedRow, cell.row);
        for (int row = startRow; row <= endRow; ++row) {
            SelectedRows.insert(row);
        }
    }
    StringGrid1->repaintGrid();
}

void TForm1::StringGrid1DrawCell(QPainter& painter, int col, int row, const QRect& rect)
{
    const bool marked = row >= 1 && SelectedRows.contains(row);
    painter.save();
    painter.setClipRect(rect);
    painter.fillRect(rect, marked ? kMarkedRowColour : QColor(Qt::white));
    painter.setPen(Qt::black);
    painter.setFont(StringGrid1->font());
    const QRect textArea = rect.adjusted(2, 2, 0, 0);
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     toQString(m_resultGrid.cell(col, row)));
    painter.restore();
}

void TForm1::PopupMenu1Popup()
{
    Grid1CNT = cellUnderPointer(*StringGrid1).row;
}

void TForm1::PopupMenu2Popup()
{
    Grid2CNT = cellUnderPointer(*StringGrid2).row;
}

void TForm1::MenuItem9Click()
{
    SelectedRows.clear();
    for (int row = 1; row < m_resultGrid.rowCount(); ++row) {
        SelectedRows.insert(SelectedRows.end(), row);
    }
    StringGrid1->repaintGrid();
}

void TForm1::MenuItem10Click()
{
    SelectedRows.clear();
    StringGrid1->repaintGrid();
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
