#pragma once

#include <QIcon>
#include <QtGlobal>

#include <vector>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMainWindow;
class QMenu;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTimer;
class QWidget;
class StringGridView;

namespace yomikura {
class StringGrid;
}

// The controls of the main window and the code that builds them, kept apart
// from the window's behaviour as a designer form would be. TForm1 inherits
// them, so its handlers name the controls directly.
class TForm1Ui
{
protected:
    // Builds every control, menu and picture of the window at its design
    // size, centred on the screen. The views show the two grids given.
    void setupUi(QMainWindow* form, yomikura::StringGrid& resultGrid, yomikura::StringGrid& catalogueGrid);

    QFrame* Panel1 = nullptr;
    QFrame* Panel3 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Panel10 = nullptr;
    QFrame* Panel4 = nullptr;
    QFrame* Panel5 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QPushButton* Button1 = nullptr;
    QFrame* Panel6 = nullptr;
    QLabel* Panel8 = nullptr;
    QLineEdit* Edit5 = nullptr;
    QLabel* Panel9 = nullptr;
    QLineEdit* Edit6 = nullptr;
    // How many works are marked, beside 抽出数.
    QLabel* MarkedCountLabel = nullptr;
    QLineEdit* MarkedCountBox = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QPushButton* Button2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button6 = nullptr;
    QPushButton* Button4 = nullptr;
    QLabel* Panel7 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    // The title of the work a store run is at, beside the progress bar.
    QLabel* ProgressTitle = nullptr;
    QFrame* Panel2 = nullptr;
    QSplitter* Splitter1 = nullptr;
    QSplitter* MessageSplitter = nullptr;
    StringGridView* StringGrid1 = nullptr;
    QListWidget* ListBox1 = nullptr;
    StringGridView* StringGrid2 = nullptr;

    std::vector<QIcon> ImageList1;
    QMenu* PopupMenu1 = nullptr;
    QAction* MenuItem1 = nullptr;
    QAction* MenuItem3 = nullptr;
    // The reader's library, in both menus: the list of stored works that
    // want storing again, and the stored text of the row and its folder.
    QAction* UpdateStoredItem1 = nullptr;
    QAction* OpenWorkItem1 = nullptr;
    QAction* OpenFolderItem1 = nullptr;
    QAction* MenuItem5 = nullptr;
    QAction* MenuItem4 = nullptr;
    QAction* MenuItem9 = nullptr;
    QAction* MenuItem10 = nullptr;
    QAction* MenuItem8 = nullptr;
    QAction* MenuItem6 = nullptr;
    QAction* MenuItem7 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QAction* MenuItem2 = nullptr;
    QAction* UpdateStoredItem2 = nullptr;
    QAction* OpenWorkItem2 = nullptr;
    QAction* OpenFolderItem2 = nullptr;
    QAction* MenuItem11 = nullptr;
    QAction* MenuItem12 = nullptr;
    QAction* MenuItem13 = nullptr;
    QTimer* Timer1 = nullptr;

private:
    void buildTopPanel(QWidget* client);
    void buildCommandArea();
    void buildGridArea(QWidget* client, yomikura::StringGrid& resultGrid,
                       yomikura::StringGrid& catalogueGrid);
    void buildMenus(QWidget* form);
    void loadPictures(qreal devicePixelRatio);
    void setAccessibleNames();
};
