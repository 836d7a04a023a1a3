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

constexpr int kClientWidth = 1004;
constexpr int kClientHeight = 676;
constexpr int kPanel1Height = 132;
constexpr int kProgressBarHeight = 20;
constexpr int kMessageListDesignHeight = 31;
constexpr int kSplitterHeight = 6;
constexpr int kCatalogueGridHeight = 114;
constexpr int kCatalogueGridMinimumHeight = 30;
constexpr int kFastScrollInterval = 50;
constexpr int kSlowScrollInterval = 200;
constexpr int kMenuPictureCount = 9;
constexpr int kResultMenuPictureSize = 48;
constexpr int kCatalogueMenuPictureSize = 46;
const QColor kMarkedRowColour(255, 255, 0);
const QColor kLogoPanelColour(3, 233, 252);

std::filesystem::path toPath(const QString& text)
{
    return std::filesystem::path(text.toStdU16String());
}

QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A font of the given character height in pixels; the face comes from the
// window.
QFont pixelFont(int height)
{
    QFont font;
    font.setPixelSize(height);
    return font;
}

// The toolkit's default size, set explicitly so a panel's larger font does
// not pass down.
QFont defaultSizeFont()
{
    QFont font;
    const QFont application = QGuiApplication::font();
    if (application.pixelSize() > 0) {
        font.setPixelSize(application.pixelSize());
    } else {
        font.setPointSizeF(application.pointSizeF());
    }
    return font;
}

template<typename Widget>
Widget* place(Widget* widget, const QString& name, const QRect& geometry)
{
    widget->setObjectName(name);
    widget->setGeometry(geometry);
    return widget;
}

QFrame* makePanel(QWidget* parent, const QString& name, const QRect& geometry)
{
    auto* panel = place(new QFrame(parent), name, geometry);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    return panel;
}

// A panel that shows a caption of its own.
QLabel* makeCaptionPanel(QWidget* parent, const QString& name, const QString& caption,
                         Qt::Alignment alignment, const QRect& geometry)
{
    auto* panel = place(new QLabel(caption, parent), name, geometry);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    panel->setAlignment(alignment | Qt::AlignVCenter);
    panel->setTextFormat(Qt::PlainText);
    return panel;
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, const QPoint& position,
                  int fontHeight)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(pixelFont(fontHeight));
    label->adjustSize();
    label->move(position);
    return label;
}

QLineEdit* makeEdit(QWidget* parent, const QString& name, const QRect& geometry)
{
    return place(new QLineEdit(parent), name, geometry);
}

// The read-only boxes that only show what a command wrote.
void makeDisplayOnly(QLineEdit* edit)
{
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignCenter);
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption, const QRect& geometry,
                        int fontHeight)
{
    auto* button = place(new QPushButton(caption, parent), name, geometry);
    button->setFont(pixelFont(fontHeight));
    button->setAutoDefault(false);
    return button;
}

void setBackground(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void setBoxBackground(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, colour);
    widget->setPalette(palette);
}

void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

QAction* addMenuItem(QMenu* menu, const QString& name, const QString& caption)
{
    auto* item = menu->addAction(caption);
    item->setObjectName(name);
    return item;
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
    buildWindow();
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

// ---------------------------------------------------------------- layout

void TForm1::buildWindow()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(Dialogs::programCaption());
    setWindowIcon(QIcon(QStringLiteral(":/yomikura.png")));

    QFont japanese = font();
    japanese.setFamilies({QStringLiteral("Noto Sans CJK JP")});
    setFont(japanese);

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(client);

    buildTopPanel();
    buildCommandArea();

    ProgressBar1 = new QProgressBar(client);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setFixedHeight(kProgressBarHeight);

    buildGridArea();

    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(ProgressBar1);
    layout->addWidget(Panel2, 1);

    buildMenus();
    loadPictures();
    setAccessibleNames();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kFastScrollInterval);

    resize(kClientWidth, kClientHeight);
    if (const QScreen* shown = screen()) {
        const QRect available = shown->availableGeometry();
        move(available.center() - QPoint(kClientWidth / 2, kClientHeight / 2));
    }
}

void TForm1::buildTopPanel()
{
    Panel1 = makePanel(centralWidget(), QStringLiteral("Panel1"), QRect(0, 0, kClientWidth, kPanel1Height));
    Panel1->setFixedHeight(kPanel1Height);
    Panel1->setFont(pixelFont(16));

    Panel3 = makePanel(Panel1, QStringLiteral("Panel3"), QRect(1, 1, 109, 130));
    Panel3->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel3->setLineWidth(2);
    setBackground(Panel3, kLogoPanelColour);

    Image1 = place(new QLabel(Panel3), QStringLiteral("Image1"), QRect(2, 2, 105, 104));
    Image1->setAlignment(Qt::AlignCenter);

    Panel10 = makeCaptionPanel(Panel3, QStringLiteral("Panel10"), QStringLiteral("Ver1.01"), Qt::AlignHCenter,
                               QRect(2, 106, 105, 22));
    Panel10->setFont(defaultSizeFont());
    setBackground(Panel10, Qt::white);
}

void TForm1::buildCommandArea()
{
    Panel4 = makePanel(Panel1, QStringLiteral("Panel4"), QRect(110, 1, 893, 130));

    Panel5 = makePanel(Panel4, QStringLiteral("Panel5"), QRect(1, 1, 891, 54));
    Label4 =
        makeLabel(Panel5, QStringLiteral("Label4"), QStringLiteral("作家別作品一覧"), QPoint(28, 20), 13);
    Edit1 = makeEdit(Panel5, QStringLiteral("Edit1"), QRect(126, 14, 382, 25));
    Label1 = makeLabel(Panel5, QStringLiteral("Label1"), QStringLiteral("更新日時"), QPoint(518, 18), 13);
    Edit3 = makeEdit(Panel5, QStringLiteral("Edit3"), QRect(576, 14, 220, 25));
    for (QLineEdit* box : {Edit1, Edit3}) {
        makeDisplayOnly(box);
        box->setFont(pixelFont(13));
        box->setFocusPolicy(Qt::ClickFocus);
        setBoxBackground(box, box->palette().color(QPalette::Button));
    }
    Button1 =
        makeButton(Panel5, QStringLiteral("Button1"), QStringLiteral("再取得"), QRect(806, 14, 74, 25), 15);

    Panel6 = makePanel(Panel4, QStringLiteral("Panel6"), QRect(1, 55, 122, 54));
    Panel8 = makeCaptionPanel(Panel6, QStringLiteral("Panel8"), QStringLiteral(" 総件数："), Qt::AlignLeft,
                              QRect(1, 1, 120, 27));
    Panel8->setFont(pixelFont(13));
    setTextColour(Panel8, Qt::black);
    Edit5 = makeEdit(Panel8, QStringLiteral("Edit5"), QRect(56, 2, 59, 23));
    makeDisplayOnly(Edit5);
    Edit5->setFont(defaultSizeFont());
    setTextColour(Edit5, Qt::black);

    Panel9 = makeCaptionPanel(Panel6, QStringLiteral("Panel9"), QStringLiteral(" 抽出数："), Qt::AlignLeft,
                              QRect(1, 28, 120, 25));
    Panel9->setFont(pixelFont(13));
    Edit6 = makeEdit(Panel9, QStringLiteral("Edit6"), QRect(56, 0, 60, 23));
    makeDisplayOnly(Edit6);
    Edit6->setFont(defaultSizeFont());

    Label2 = makeLabel(Panel4, QStringLiteral("Label2"), QStringLiteral("作家名"), QPoint(134, 72), 13);
    Edit2 = makeEdit(Panel4, QStringLiteral("Edit2"), QRect(178, 68, 140, 25));
    Edit2->setFont(pixelFont(13));
    Button2 =
        makeButton(Panel4, QStringLiteral("Button2"), QStringLiteral("検索"), QRect(320, 67, 57, 26), 15);
    Label3 = makeLabel(Panel4, QStringLiteral("Label3"), QStringLiteral("作品名"), QPoint(384, 72), 13);
    Edit4 = makeEdit(Panel4, QStringLiteral("Edit4"), QRect(428, 68, 148, 25));
    Edit4->setFont(pixelFont(13));
    Button5 =
        makeButton(Panel4, QStringLiteral("Button5"), QStringLiteral("検索"), QRect(578, 68, 52, 26), 15);
    Label2->setBuddy(Edit2);
    Label3->setBuddy(Edit4);

    Button3 = makeButton(Panel4, QStringLiteral("Button3"), QStringLiteral("１年以内公開作品"),
                         QRect(664, 56, 116, 27), 13);
    Button6 = makeButton(Panel4, QStringLiteral("Button6"), QStringLiteral("１年以内更新作品"),
                         QRect(664, 84, 116, 25), 13);
    Button4 = makeButton(Panel4, QStringLiteral("Button4"), QStringLiteral("終\u3000了"),
                         QRect(806, 66, 75, 30), 15);

    Panel7 = makeCaptionPanel(
        Panel4, QStringLiteral("Panel7"),
        QStringLiteral("ダブルクリックで本を選択後、右クリックの「書庫格納」選択でプログラムと同じフォ"
                       "ルダにある青空文庫に本を格納します。"),
        Qt::AlignHCenter, QRect(1, 109, 891, 20));
    Panel7->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel7->setLineWidth(2);
    Panel7->setFont(defaultSizeFont());
    setTextColour(Panel7, Qt::black);
}

void TForm1::buildGridArea()
{
    Panel2 = makePanel(centralWidget(), QStringLiteral("Panel2"), QRect());

    Splitter1 = new QSplitter(Qt::Vertical, Panel2);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(kSplitterHeight);

    auto* resultArea = new QWidget(Splitter1);
    resultArea->setObjectName(QStringLiteral("ResultArea"));
    StringGrid1 = new StringGridView(m_resultGrid, resultArea);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    ListBox1 = new QListWidget(resultArea);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setFixedHeight(kMessageListDesignHeight);
    setBoxBackground(ListBox1, ListBox1->palette().color(QPalette::Window));
    auto* resultLayout = new QVBoxLayout(resultArea);
    resultLayout->setContentsMargins(0, 0, 0, 0);
    resultLayout->setSpacing(0);
    resultLayout->addWidget(StringGrid1, 1);
    resultLayout->addWidget(ListBox1);

    StringGrid2 = new StringGridView(m_catalogueGrid, Splitter1);
    StringGrid2->setObjectName(QStringLiteral("StringGrid2"));
    // The reader may drag the splitter down until less than one row shows.
    StringGrid2->setMinimumHeight(kCatalogueGridMinimumHeight);

    for (StringGridView* grid : {StringGrid1, StringGrid2}) {
        grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }

    // Growing the window grows the result grid; the splitter alone sizes the
    // catalogue grid below it.
    Splitter1->addWidget(resultArea);
    Splitter1->addWidget(StringGrid2);
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    Splitter1->setCollapsible(0, false);
    const int panel2Height = kClientHeight - kPanel1Height - kProgressBarHeight;
    Splitter1->setSizes({panel2Height - 2 - kSplitterHeight - kCatalogueGridHeight, kCatalogueGridHeight});

    auto* layout = new QVBoxLayout(Panel2);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(Splitter1);
}

void TForm1::buildMenus()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    MenuItem1 = addMenuItem(PopupMenu1, QStringLiteral("MenuItem1"), QStringLiteral("書庫格納"));
    MenuItem3 = addMenuItem(PopupMenu1, QStringLiteral("MenuItem3"), QStringLiteral("格納済み照合"));
    MenuItem5 = addMenuItem(PopupMenu1, QStringLiteral("MenuItem5"), QStringLiteral("----------"));
    MenuItem4 = addMenuItem(PopupMenu1, QStringLiteral("MenuItem4"), QStringLiteral("作家名で検索"));
    MenuItem9 = addMenuItem(PopupMenu1, QStringLiteral("MenuItem9"), QStringLiteral("全件選択"));
    MenuItem10 = addMenuItem(PopupMenu1, QStringLiteral("MenuItem10"), QStringLiteral("選択解除"));
    MenuItem8 = addMenuItem(PopupMenu1, QStringLiteral("MenuItem8"), QStringLiteral("----------"));
    MenuItem6 = addMenuItem(PopupMenu1, QStringLiteral("MenuItem6"), QStringLiteral("最初に位置づけ"));
    MenuItem7 = addMenuItem(PopupMenu1, QStringLiteral("MenuItem7"), QStringLiteral("最後に位置づけ"));

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    MenuItem2 = addMenuItem(PopupMenu2, QStringLiteral("MenuItem2"), QStringLiteral("作家名で検索"));
    MenuItem11 = addMenuItem(PopupMenu2, QStringLiteral("MenuItem11"), QStringLiteral("----------"));
    MenuItem12 =
        addMenuItem(PopupMenu2, QStringLiteral("MenuItem12"), QStringLiteral("自動スクロール(高速)"));
    MenuItem13 =
        addMenuItem(PopupMenu2, QStringLiteral("MenuItem13"), QStringLiteral("自動スクロール(低速)"));

    PopupMenu1->setStyleSheet(QStringLiteral("QMenu { icon-size: %1px; }").arg(kResultMenuPictureSize));
    PopupMenu2->setStyleSheet(QStringLiteral("QMenu { icon-size: %1px; }").arg(kCatalogueMenuPictureSize));
}

void TForm1::loadPictures()
{
    const QPixmap picture(QStringLiteral(":/image1.png"));
    if (!picture.isNull()) {
        const qreal ratio = devicePixelRatioF();
        QPixmap fitted =
            picture.scaled(Image1->size() * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        fitted.setDevicePixelRatio(ratio);
        Image1->setPixmap(fitted);
    }

    ImageList1.clear();
    for (int index = 0; index < kMenuPictureCount; ++index) {
        ImageList1.emplace_back(QStringLiteral(":/menu/menu%1.png").arg(index));
    }
    const std::pair<QAction*, int> pictures[] = {
        {MenuItem1, 0}, {MenuItem3, 1}, {MenuItem4, 2}, {MenuItem9, 3},  {MenuItem10, 4},
        {MenuItem6, 5}, {MenuItem7, 6}, {MenuItem2, 2}, {MenuItem12, 7}, {MenuItem13, 8},
    };
    for (const auto& [item, index] : pictures) {
        item->setIcon(ImageList1[static_cast<std::size_t>(index)]);
    }
}

void TForm1::setAccessibleNames()
{
    const std::pair<QWidget*, QString> names[] = {
        {Panel1, QStringLiteral("操作パネル")},
        {Panel3, QStringLiteral("ロゴとバージョン")},
        {Image1, QStringLiteral("ヨミクラのロゴ")},
        {Panel10, QStringLiteral("Ver1.01")},
        {Panel4, QStringLiteral("コマンド")},
        {Panel5, QStringLiteral("作家別作品一覧の情報")},
        {Label4, QStringLiteral("作家別作品一覧")},
        {Edit1, QStringLiteral("作家別作品一覧")},
        {Label1, QStringLiteral("更新日時")},
        {Edit3, QStringLiteral("更新日時")},
        {Button1, QStringLiteral("再取得")},
        {Panel6, QStringLiteral("件数")},
        {Panel8, QStringLiteral("総件数")},
        {Edit5, QStringLiteral("総件数")},
        {Panel9, QStringLiteral("抽出数")},
        {Edit6, QStringLiteral("抽出数")},
        {Label2, QStringLiteral("作家名")},
        {Edit2, QStringLiteral("作家名")},
        {Button2, QStringLiteral("作家名を検索")},
        {Label3, QStringLiteral("作品名")},
        {Edit4, QStringLiteral("作品名")},
        {Button5, QStringLiteral("作品名を検索")},
        {Button3, QStringLiteral("１年以内公開作品")},
        {Button6, QStringLiteral("１年以内更新作品")},
        {Button4, QStringLiteral("終了")},
        {Panel7, QStringLiteral("操作の説明")},
        {ProgressBar1, QStringLiteral("進行状況")},
        {Panel2, QStringLiteral("一覧")},
        {Splitter1, QStringLiteral("一覧の境界")},
        {StringGrid1, QStringLiteral("抽出結果")},
        {ListBox1, QStringLiteral("メッセージ")},
        {StringGrid2, QStringLiteral("作家別作品一覧表")},
        {PopupMenu1, QStringLiteral("抽出結果のメニュー")},
        {PopupMenu2, QStringLiteral("作家別作品一覧表のメニュー")},
    };
    for (const auto& [widget, name] : names) {
        widget->setAccessibleName(name);
    }
    Panel7->setAccessibleDescription(Panel7->text());
    Button4->setAccessibleDescription(QStringLiteral("作業フォルダを削除して終了します"));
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
                runReportingErrors([&] { StringGrid1MouseDown(button, modifiers, point); });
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

std::function<void()> TForm1::reported(void (TForm1::*handler)())
{
    return [this, handler] { runReportingErrors([this, handler] { (this->*handler)(); }); };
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
