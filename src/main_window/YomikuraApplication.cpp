#include "YomikuraApplication.h"

#include "MessageBoxDialogs.h"

#include <QFont>

#include <exception>

YomikuraApplication::YomikuraApplication(int& argc, char** argv, std::unique_ptr<Dialogs> dialogs)
    : QApplication(argc, argv)
    , m_dialogs(dialogs ? std::move(dialogs) : std::make_unique<MessageBoxDialogs>())
{
    // No display name: the toolkit would add it to every window title, and a
    // message box's caption must read exactly as given ("青空文庫").
    setApplicationName(Dialogs::programCaption());
    setApplicationVersion(QStringLiteral("1.01"));

    // Message boxes and menus use the application font: give it Japanese
    // glyphs so no text falls back to empty boxes.
    QFont japanese = font();
    japanese.setFamilies({QStringLiteral("Noto Sans CJK JP")});
    setFont(japanese);
}

YomikuraApplication::~YomikuraApplication() = default;

bool YomikuraApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        m_dialogs->showErrorReport(QString::fromUtf8(error.what()));
    } catch (...) {
        m_dialogs->showErrorReport(QStringLiteral("不明なエラーが発生しました。"));
    }
    return false;
}
