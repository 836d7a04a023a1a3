#pragma once

#include "Dialogs.h"

// The real messages: modal QMessageBoxes over the active window.
class MessageBoxDialogs : public Dialogs
{
public:
    void showMessage(const QString& caption, const QString& text, Icon icon) override;
};
