#pragma once

#include "Dialogs.h"

#include <QApplication>

#include <memory>

// The application object. It is the one place that catches an error no
// command handled: the error's text is shown in a message box and the event
// loop goes on with the next event.
class YomikuraApplication : public QApplication
{
    Q_OBJECT

public:
    // Without dialogs of its own the application shows real message boxes.
    YomikuraApplication(int& argc, char** argv, std::unique_ptr<Dialogs> dialogs = nullptr);
    ~YomikuraApplication() override;

    Dialogs& dialogs() const { return *m_dialogs; }

    bool notify(QObject* receiver, QEvent* event) override;

private:
    std::unique_ptr<Dialogs> m_dialogs;
};
