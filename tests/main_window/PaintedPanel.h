#pragma once

// A small shown window for the tests of long work: a button and a box that
// must take no input meanwhile, and a canvas that counts its repaints, so a
// test can tell that the window kept painting.

#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

class PaintCounter : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), Qt::white);
    }
};

struct Panel
{
    Panel()
    {
        auto* layout = new QVBoxLayout(&window);
        button = new QPushButton("検索", &window);
        box = new QLineEdit(&window);
        canvas = new PaintCounter;
        canvas->setMinimumSize(50, 50);
        layout->addWidget(button);
        layout->addWidget(box);
        layout->addWidget(canvas);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    QWidget window;
    QPushButton* button = nullptr;
    QLineEdit* box = nullptr;
    PaintCounter* canvas = nullptr;
};
