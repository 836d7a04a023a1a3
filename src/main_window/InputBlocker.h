#pragma once

#include <QObject>

#include <chrono>
#include <functional>
#include <utility>

class QEvent;

// While one lives, the application drops every input event (keys, mouse,
// wheel, touch, context menus, drops) meant for its windows, but lets paint,
// timer and posted events through, and lets input reach an active modal
// dialog: a message box opened meanwhile must still be answerable. A window
// close is no input: it reaches the window, which cancels the command. A long
// command holds one (through CommandRunner) so the window keeps repainting
// and its progress bar moves, yet no second command can be started by hand.
class InputBlocker : public QObject
{
    Q_OBJECT

public:
    // Called on the window's thread when the reader presses Esc during a run.
    using Escape = std::function<void()>;

    explicit InputBlocker(Escape onEscape = {});
    ~InputBlocker() override;

    InputBlocker(const InputBlocker&) = delete;
    InputBlocker& operator=(const InputBlocker&) = delete;

    // Lets the window repaint and the progress bar move; input that arrived
    // meanwhile is dropped.
    static void processPendingEvents();

    static bool isUserInput(const QEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr std::chrono::milliseconds kTickInterval{15};

    static bool isForActiveModalDialog(QObject* watched);
    static bool isEscapePress(const QEvent& event);

    Escape m_onEscape;
};
