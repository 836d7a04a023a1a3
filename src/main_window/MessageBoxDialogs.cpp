/*
 * Shows each message as a modal QMessageBox with one OK button over the active window. It maps the
 * Dialogs icon to the matching QMessageBox icon.
 */
#include "MessageBoxDialogs.h"

#include <QApplication>
#include <QMessageBox>

namespace {

QMessageBox::Icon messageBoxIcon(Dialogs::Icon icon)
{
    switch (icon) {
    case Dialogs::Icon::Information:
        return QMessageBox::Information;
    case Dialogs::Icon::Warning:
        return QMessageBox::Warning;
    case Dialogs::Icon::Error:
        return QMessageBox::Critical;
    }
    // A value outside the enum falls through to no icon.
    return QMessageBox::NoIcon;
}

} // namespace

void MessageBoxDialogs::showMessage(const QString& caption, const QString& text, Icon icon)
{
    // A lone carriage return would show as a stray glyph in a label.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

    QMessageBox box(messageBoxIcon(icon), caption, shown, QMessageBox::Ok, QApplication::activeWindow());
    // Plain text, so text that looks like markup is shown as written.
    box.setTextFormat(Qt::PlainText);
    // Screen readers get the caption and the text as the box's name and description.
    box.setAccessibleName(caption);
    box.setAccessibleDescription(shown);
    box.exec();
}
