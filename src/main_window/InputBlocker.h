#pragma once

#include <QObject>

#include <chrono>
#include <future>
#include <utility>

class QEvent;

// While one lives, the application drops every input event (keys, mouse,
// wheel, touch, context menus, drops) but lets paint, timer and posted events
// through. Closing the window only hides it; the command still runs to its
// end before the program ends. A long command holds one so the window
// keeps repainting and its progress bar moves, yet no second command can start
// before the first has ended.
class InputBlocker : public QObject
{
    Q_OBJECT

public:
    InputBlocker();
    ~InputBlocker() override;

    InputBlocker(const InputBlocker&) = delete;
    InputBlocker& operator=(const InputBlocker&) = delete;

    // Lets the window repaint and the progress bar move; input that arrived
    // meanwhile is dropped.
    static void processPendingEvents();

    // Runs work on a helper thread and keeps the window painted until it
    // ends, with input blocked. Returns its result or rethrows its error. The
    // work must not touch widgets or anything a widget reads while painting.
    template<typename Work>
    static auto run(Work&& work)
    {
        const InputBlocker blocker;
        auto done = std::async(std::launch::async, std::forward<Work>(work));
        while (done.wait_for(std::chrono::milliseconds(15)) != std::future_status::ready) {
            processPendingEvents();
        }
        return done.get();
    }

    static bool isUserInput(const QEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
