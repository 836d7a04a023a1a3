#include "TForm1.h"
#include "YomikuraApplication.h"

#include <QIcon>

int main(int argc, char* argv[])
{
    YomikuraApplication application(argc, argv);
    application.setWindowIcon(QIcon(QStringLiteral(":/yomikura.png")));

    // The catalogue file and the library folder live beside the program.
    TForm1 window(QCoreApplication::applicationDirPath(), application.dialogs());
    window.show();
    return application.exec();
}
