#include "TForm1.h"
#include "YomikuraApplication.h"

#include <QIcon>

#include <malloc.h>

int main(int argc, char* argv[])
{
    // glibc raises its mmap threshold to the size of each large block freed,
    // so after a catalogue is replaced the next one's large buffers land on
    // the heap, which seldom shrinks: each 再取得 would leave tens of
    // megabytes more resident. A fixed threshold keeps large buffers mapped
    // and gives them back when freed.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    YomikuraApplication application(argc, argv);
    application.setWindowIcon(QIcon(QStringLiteral(":/yomikura.png")));

    // The catalogue file and the library folder live beside the program.
    TForm1 window(QCoreApplication::applicationDirPath(), application.dialogs());
    window.show();
    return application.exec();
}
