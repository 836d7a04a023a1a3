#pragma once

#include <QString>

// Every message the program shows goes through here, so tests can replace
// the modal boxes with a recorder.
class Dialogs
{
public:
    enum class Icon
    {
        Information,
        Warning,
        Error,
    };

    virtual ~Dialogs() = default;

    // A modal message with the single button OK. Line breaks in the text are
    // "\r\n", as the program's texts are written.
    virtual void showMessage(const QString& caption, const QString& text, Icon icon) = 0;

    // The report of an error that no command handled itself: the error's
    // text under the program's name, after which the program goes on.
    void showErrorReport(const QString& text) { showMessage(programCaption(), text, Icon::Error); }

    static QString programCaption() { return QStringLiteral("ヨミクラ"); }
};
