/*
 * Builds the main window's widgets in code: a top panel holding the logo, the version and the
 * command controls; a progress line; the result grid, message list and catalogue grid behind two
 * splitters; and the two context menus with their pictures, the accessible names and the
 * auto-scroll timer. setupUi runs the build steps in a fixed order. buildCommandArea puts Panel4
 * inside the Panel1 that buildTopPanel made. buildGridArea must make Panel2 before the client
 * layout adds it. buildMenus must create the menu items before loadPictures gives them icons and
 * setAccessibleNames names the menus. Every widget is parented to the form or one of its children,
 * so it is deleted with the window, while the two grids only lend their data to the views.
 */
#include "TForm1Ui.h"

#include "Dialogs.h"
#include "StringGridView.h"
#include "catalogue/CatalogueColumns.h"

#include <QAction>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

using yomikura::StringGrid;

namespace {

// Design size of the window's client area, also used to centre the window on its screen and to
// work out the first split of the grid area.
constexpr int kClientWidth = 1004;
constexpr int kClientHeight = 676;
// Panel1 is held at this height, and the height is subtracted when the grid area's starting height
// is worked out.
constexpr int kPanel1Height = 132;
constexpr int kProgressBarHeight = 20;
// Handle thickness of both splitters, also subtracted when the first split is worked out.
constexpr int kSplitterHeight = 6;
// Starting height of the catalogue grid under Splitter1; the result area above it gets all that is
// left.
constexpr int kCatalogueGridHeight = 114;
constexpr int kCatalogueGridMinimumHeight = 30;
// Pictures menu0.png to menu8.png are loaded; every index in the menu picture table must stay
// below this count.
constexpr int kMenuPictureCount = 9;
// The timer starts at the fast auto-scroll pace; the menu items set it anew.
constexpr int kTimer1Interval = 50;
// Caps the title beside the progress bar so a long work title cannot squeeze the bar to nothing.
constexpr int kProgressTitleWidth = 400;
// Icon sizes for the two menus, applied through their style sheets.
constexpr int kResultMenuPictureSize = 48;
constexpr int kCatalogueMenuPictureSize = 46;
const QColor kLogoPanelColour(3, 233, 252);

// A font of the given character height in pixels; the face comes from the
// window.
QFont pixelFont(int height)
{
    // Pixel size rather than point size, so captions match the fixed pixel geometry of the
    // controls they sit in.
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
    // QFont reports a pixelSize of -1 when its size was set in points, so whichever unit the
    // application font uses is the one copied.
    if (application.pixelSize() > 0) {
        font.setPixelSize(application.pixelSize());
    } else {
        font.setPointSizeF(application.pointSizeF());
    }
    return font;
}

// Sets the object name and geometry, then returns the same pointer with its concrete type so
// callers can go on configuring it.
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
    // A QLabel with a raised frame, so the panel can carry its own caption; plain text keeps the
    // caption from ever being read as rich text.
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
    // The label is sized to its text only after setFont, so the size fits the pixel font and not
    // the inherited one.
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
    // Read-only boxes can still take focus and have their text selected; only editing is blocked.
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignCenter);
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption, const QRect& geometry,
                        int fontHeight)
{
    auto* button = place(new QPushButton(caption, parent), name, geometry);
    button->setFont(pixelFont(fontHeight));
    // Enter on a focused button presses it, as Space does.
    button->setAutoDefault(true);
    return button;
}

void setBackground(QWidget* widget, const QColor& colour)
{
    // The widget's current palette is copied and only one role is changed, so every other colour
    // it inherited is kept.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    // Without auto-fill, a plain QFrame or QLabel does not paint its Window role, so the colour
    // would not show.
    widget->setAutoFillBackground(true);
}

void setBoxBackground(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    // Base is the colour of the inside of edit boxes and lists.
    palette.setColor(QPalette::Base, colour);
    widget->setPalette(palette);
}

void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    // Both roles are set: WindowText colours labels and frames, Text colours edit boxes, so one
    // call works on either kind.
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

void TForm1Ui::setupUi(QMainWindow* form, StringGrid& resultGrid, StringGrid& catalogueGrid)
{
    form->setObjectName(QStringLiteral("Form1"));
    form->setWindowTitle(Dialogs::programCaption());
    form->setWindowIcon(QIcon(QStringLiteral(":/yomikura.png")));

    // The Japanese face is set once on the form; each child keeps it, because the fonts set later
    // change only the size.
    QFont japanese = form->font();
    japanese.setFamilies({QStringLiteral("Noto Sans CJK JP")});
    form->setFont(japanese);

    auto* client = new QWidget(form);
    client->setObjectName(QStringLiteral("ClientArea"));
    form->setCentralWidget(client);

    // Must come before buildCommandArea, which places Panel4 inside the Panel1 made here.
    buildTopPanel(client);
    buildCommandArea();

    // The bar shows a percentage from 0 to 100, with its own text hidden.
    ProgressBar1 = new QProgressBar(client);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setFixedHeight(kProgressBarHeight);
    ProgressTitle = new QLabel(client);
    ProgressTitle->setObjectName(QStringLiteral("ProgressTitle"));
    ProgressTitle->setFixedHeight(kProgressBarHeight);
    ProgressTitle->setMaximumWidth(kProgressTitleWidth);
    // Its text is its accessible name, so a screen reader hears each title.
    ProgressTitle->setAccessibleDescription(QStringLiteral("処理中の作品"));
    // Only a store run names a work; otherwise the bar has the whole width.
    ProgressTitle->hide();

    // Panel2 has to exist before the client layout below adds it.
    buildGridArea(client, resultGrid, catalogueGrid);

    // Once the layout is in place it decides where Panel1 and Panel2 go, replacing the geometry
    // place gave them; Panel2 takes stretch 1, so growing the window grows only the grid area.
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    auto* progressLine = new QHBoxLayout;
    progressLine->setContentsMargins(0, 0, 0, 0);
    progressLine->setSpacing(4);
    // The bar takes all spare width, and the title takes its text's width up to 400 pixels.
    progressLine->addWidget(ProgressBar1, 1);
    progressLine->addWidget(ProgressTitle);
    layout->addLayout(progressLine);
    layout->addWidget(Panel2, 1);

    // The menus come first because loadPictures gives their items icons and setAccessibleNames
    // names the menus themselves.
    buildMenus(form);
    loadPictures(form->devicePixelRatioF());
    setAccessibleNames();

    // The timer is made here but not started; it lives as long as the form.
    Timer1 = new QTimer(form);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kTimer1Interval);

    // The window gets its design size, then is centred in the area of its screen that is free of
    // task bars; without a screen it stays where the toolkit puts it.
    form->resize(kClientWidth, kClientHeight);
    if (const QScreen* shown = form->screen()) {
        const QRect available = shown->availableGeometry();
        // For example, with a free area of 1920 by 1040 at the origin the centre is (959, 519), so
        // the window goes to (457, 181).
        form->move(available.center() - QPoint(kClientWidth / 2, kClientHeight / 2));
    }
}

void TForm1Ui::buildTopPanel(QWidget* client)
{
    Panel1 = makePanel(client, QStringLiteral("Panel1"), QRect(0, 0, kClientWidth, kPanel1Height));
    Panel1->setFixedHeight(kPanel1Height);
    // A 16-pixel font for everything inside the panel that sets no size of its own, which is why
    // Panel10 resets to the default size.
    Panel1->setFont(pixelFont(16));

    // The logo box is sunken with a thicker edge, unlike the raised panels around it.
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

void TForm1Ui::buildCommandArea()
{
    // Sits to the right of the 110-pixel logo box and fills the rest of the 1004-pixel width.
    Panel4 = makePanel(Panel1, QStringLiteral("Panel4"), QRect(110, 1, 893, 130));

    Panel5 = makePanel(Panel4, QStringLiteral("Panel5"), QRect(1, 1, 891, 54));
    Label4 =
        makeLabel(Panel5, QStringLiteral("Label4"), QStringLiteral("作家別作品一覧"), QPoint(28, 20), 13);
    Edit1 = makeEdit(Panel5, QStringLiteral("Edit1"), QRect(126, 14, 382, 25));
    Label1 = makeLabel(Panel5, QStringLiteral("Label1"), QStringLiteral("更新日時"), QPoint(518, 18), 13);
    Edit3 = makeEdit(Panel5, QStringLiteral("Edit3"), QRect(576, 14, 220, 25));
    // The catalogue name and date boxes are for display only: focus only by click keeps Tab from
    // stopping on them, and the button colour sets them apart from the editable boxes.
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
    // Placed inside the caption panel, 56 pixels in, just right of the caption text.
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

    // In the strip under the author box, on the line of 抽出数.
    MarkedCountLabel = makeLabel(Panel4, QStringLiteral("MarkedCountLabel"), QStringLiteral("選択数："),
                                 QPoint(134, 94), 12);
    MarkedCountBox = makeEdit(Panel4, QStringLiteral("MarkedCountBox"), QRect(180, 94, 60, 15));
    makeDisplayOnly(MarkedCountBox);
    MarkedCountBox->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Without a frame and with the panel's own background, the count reads as plain text on the
    // strip.
    MarkedCountBox->setFrame(false);
    MarkedCountBox->setFont(pixelFont(12));
    setBoxBackground(MarkedCountBox, Panel4->palette().color(QPalette::Window));
    // Ties the label to its box, as Label2 and Label3 are tied to the search boxes below.
    MarkedCountLabel->setBuddy(MarkedCountBox);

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
    // The ideographic space spreads the two characters across the button.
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

void TForm1Ui::buildGridArea(QWidget* client, StringGrid& resultGrid, StringGrid& catalogueGrid)
{
    // An empty rectangle: the client layout gives Panel2 its real geometry.
    Panel2 = makePanel(client, QStringLiteral("Panel2"), QRect());

    Splitter1 = new QSplitter(Qt::Vertical, Panel2);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(kSplitterHeight);

    // The message list sits under the result grid behind a splitter of its
    // own, so the reader can make it as tall as a long run's lines need.
    MessageSplitter = new QSplitter(Qt::Vertical, Splitter1);
    MessageSplitter->setObjectName(QStringLiteral("ResultArea"));
    MessageSplitter->setHandleWidth(kSplitterHeight);
    // The view draws from resultGrid, which the window owns; the grid is not copied here.
    StringGrid1 = new StringGridView(resultGrid, MessageSplitter);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    ListBox1 = new QListWidget(MessageSplitter);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    // Any height the reader or the program gives it, down to none: the
    // toolkit's idea of a list's least height does not hold it open.
    ListBox1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    // Lines can be selected and copied (Ctrl+C) to be kept or sent on.
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    setBoxBackground(ListBox1, ListBox1->palette().color(QPalette::Window));
    MessageSplitter->addWidget(StringGrid1);
    MessageSplitter->addWidget(ListBox1);
    // The result grid takes every change in height and can never be collapsed, while the message
    // list keeps its height and can be dragged down to nothing.
    MessageSplitter->setStretchFactor(0, 1);
    MessageSplitter->setStretchFactor(1, 0);
    MessageSplitter->setCollapsible(0, false);
    MessageSplitter->setCollapsible(1, true);
    auto* resultArea = MessageSplitter;

    StringGrid2 = new StringGridView(catalogueGrid, Splitter1);
    StringGrid2->setObjectName(QStringLiteral("StringGrid2"));
    // The reader may drag the splitter down until less than one row shows.
    StringGrid2->setMinimumHeight(kCatalogueGridMinimumHeight);

    for (StringGridView* grid : {StringGrid1, StringGrid2}) {
        // Scroll bars always shown, so the width left for the columns stays the same whether the
        // rows fit or not.
        grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }

    // Growing the window grows the result grid; the splitter alone sizes the
    // catalogue grid below it.
    Splitter1->addWidget(resultArea);
    Splitter1->addWidget(StringGrid2);
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    Splitter1->setCollapsible(0, false);
    // With the design sizes, panel2Height is 676 - 132 - 20 = 524, and the result area starts at
    // 524 - 2 - 6 - 114 = 402 pixels; the 2 is Panel2's one-pixel margins.
    const int panel2Height = kClientHeight - kPanel1Height - kProgressBarHeight;
    Splitter1->setSizes({panel2Height - 2 - kSplitterHeight - kCatalogueGridHeight, kCatalogueGridHeight});

    auto* layout = new QVBoxLayout(Panel2);
    // One-pixel margins keep Panel2's raised frame visible around the splitter.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(Splitter1);
}

void TForm1Ui::buildMenus(QWidget* form)
{
    // PopupMenu1 belongs to the result grid and PopupMenu2 to the catalogue grid, as their
    // accessible names below say.
    PopupMenu1 = new QMenu(form);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    MenuItem1 = addMenuItem(PopupMenu1, QStringLiteral("MenuItem1"), QStringLiteral("書庫格納"));
    MenuItem3 = addMenuItem(PopupMenu1, QStringLiteral("MenuItem3"), QStringLiteral("格納済み照合"));
    UpdateStoredItem1 =
        addMenuItem(PopupMenu1, QStringLiteral("UpdateStoredItem1"), QStringLiteral("格納済み作品の更新"));
    OpenWorkItem1 = addMenuItem(PopupMenu1, QStringLiteral("OpenWorkItem1"), QStringLiteral("作品を開く"));
    OpenFolderItem1 =
        addMenuItem(PopupMenu1, QStringLiteral("OpenFolderItem1"), QStringLiteral("格納フォルダを開く"));
    MenuItem5 = addMenuItem(PopupMenu1, QStringLiteral("MenuItem5"), QStringLiteral("----------"));
    MenuItem4 = addMenuItem(PopupMenu1, QStringLiteral("MenuItem4"), QStringLiteral("作家名で検索"));
    MenuItem9 = addMenuItem(PopupMenu1, QStringLiteral("MenuItem9"), QStringLiteral("全件選択"));
    MenuItem10 = addMenuItem(PopupMenu1, QStringLiteral("MenuItem10"), QStringLiteral("選択解除"));
    MenuItem8 = addMenuItem(PopupMenu1, QStringLiteral("MenuItem8"), QStringLiteral("----------"));
    MenuItem6 = addMenuItem(PopupMenu1, QStringLiteral("MenuItem6"), QStringLiteral("最初に位置づけ"));
    MenuItem7 = addMenuItem(PopupMenu1, QStringLiteral("MenuItem7"), QStringLiteral("最後に位置づけ"));

    PopupMenu2 = new QMenu(form);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    MenuItem2 = addMenuItem(PopupMenu2, QStringLiteral("MenuItem2"), QStringLiteral("作家名で検索"));
    UpdateStoredItem2 =
        addMenuItem(PopupMenu2, QStringLiteral("UpdateStoredItem2"), QStringLiteral("格納済み作品の更新"));
    OpenWorkItem2 = addMenuItem(PopupMenu2, QStringLiteral("OpenWorkItem2"), QStringLiteral("作品を開く"));
    OpenFolderItem2 =
        addMenuItem(PopupMenu2, QStringLiteral("OpenFolderItem2"), QStringLiteral("格納フォルダを開く"));
    MenuItem11 = addMenuItem(PopupMenu2, QStringLiteral("MenuItem11"), QStringLiteral("----------"));
    MenuItem12 =
        addMenuItem(PopupMenu2, QStringLiteral("MenuItem12"), QStringLiteral("自動スクロール(高速)"));
    MenuItem13 =
        addMenuItem(PopupMenu2, QStringLiteral("MenuItem13"), QStringLiteral("自動スクロール(低速)"));

    // The dashes are separators: drawn as lines, never a focusable item.
    for (QAction* separator : {MenuItem5, MenuItem8, MenuItem11}) {
        separator->setSeparator(true);
    }
    // Until a menu opens over a stored work's row there is nothing to open.
    for (QAction* opener : {OpenWorkItem1, OpenFolderItem1, OpenWorkItem2, OpenFolderItem2}) {
        opener->setEnabled(false);
    }

    // The icon size goes through a style sheet: 48 pixels in the result grid's menu and 46 in the
    // catalogue grid's.
    PopupMenu1->setStyleSheet(QStringLiteral("QMenu { icon-size: %1px; }").arg(kResultMenuPictureSize));
    PopupMenu2->setStyleSheet(QStringLiteral("QMenu { icon-size: %1px; }").arg(kCatalogueMenuPictureSize));
}

void TForm1Ui::loadPictures(qreal devicePixelRatio)
{
    // If the logo resource cannot be loaded, Image1 simply stays empty.
    const QPixmap picture(QStringLiteral(":/image1.png"));
    if (!picture.isNull()) {
        // Scaled to the label's size in device pixels, then tagged with the ratio so it draws at
        // the label's logical size; at ratio 2 the target is 210 by 208, keeping the picture's
        // aspect.
        QPixmap fitted =
            picture.scaled(Image1->size() * devicePixelRatio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        fitted.setDevicePixelRatio(devicePixelRatio);
        Image1->setPixmap(fitted);
    }

    // Cleared first, so running this again replaces the pictures instead of adding a second set.
    ImageList1.clear();
    for (int index = 0; index < kMenuPictureCount; ++index) {
        ImageList1.emplace_back(QStringLiteral(":/menu/menu%1.png").arg(index));
    }
    // Both author-search items share picture 2; the separators and the update and open items get
    // no picture.
    const std::pair<QAction*, int> pictures[] = {
        {MenuItem1, 0}, {MenuItem3, 1}, {MenuItem4, 2}, {MenuItem9, 3},  {MenuItem10, 4},
        {MenuItem6, 5}, {MenuItem7, 6}, {MenuItem2, 2}, {MenuItem12, 7}, {MenuItem13, 8},
    };
    for (const auto& [item, index] : pictures) {
        // Each index is cast for the vector lookup, so every index in the table must be a valid,
        // non-negative picture number.
        item->setIcon(ImageList1[static_cast<std::size_t>(index)]);
    }
}

void TForm1Ui::setAccessibleNames()
{
    // Every widget and menu with something to show or operate gets a name a screen reader can
    // speak, most of them the same as their caption.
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
        {MarkedCountLabel, QStringLiteral("選択数")},
        {MarkedCountBox, QStringLiteral("選択数")},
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
        {MessageSplitter, QStringLiteral("メッセージの境界")},
        {StringGrid1, QStringLiteral("抽出結果")},
        {ListBox1, QStringLiteral("メッセージ")},
        {StringGrid2, QStringLiteral("作家別作品一覧表")},
        {PopupMenu1, QStringLiteral("抽出結果のメニュー")},
        {PopupMenu2, QStringLiteral("作家別作品一覧表のメニュー")},
    };
    for (const auto& [widget, name] : names) {
        widget->setAccessibleName(name);
    }
    // The instruction text is also the panel's description, so a screen reader gives the full
    // instructions and not only the name.
    Panel7->setAccessibleDescription(Panel7->text());
    // Tells a screen reader user that the exit button also deletes the working folder.
    Button4->setAccessibleDescription(QStringLiteral("作業フォルダを削除して終了します"));
}
