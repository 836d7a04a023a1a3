#pragma once

#include <QObject>

#include <chrono>
#include <functional>
#include <future>
#include <utility>

class QEvent;

// While one lives, the application drops every input event (keys, mouse,
// wheel, touch, context menus, drops) meant for its windows, but lets paint,
// timer and posted events through, and lets input reach an active modal
// dialog: a message box opened meanwhile must still be answerable. Closing
// the window only hides it; the command still runs to its end before the
// program ends. A long command holds one so the window keeps repainting and
// its progress bar moves, yet no second command can be started by hand.
class InputBlocker : public QObject
{
    Q_OBJECT

public:
    // Called on the window's thread at every tick of a run, and once more
    // when the work has ended, to show what the work reported meanwhile.
    using Tick = std::function<void()>;
    // Called on the window's thread when the reader presses Esc during a run.
    using Escape = std::function<void()>;

    explicit InputBlocker(Escape onEscape = {});
    ~InputBlocker() override;

    InputBlocker(const InputBlocker&) = delete;
    InputBlocker& operator=(const InputBlocker&) = delete;

    // Lets the window repaint and the progress bar move; input that arrived
    // meanwhile is dropped.
    static void processPendingEvents();

    // Runs work on a helper thread and keeps the window painted until it
    // ends, with input blocked. Returns its result or rethrows its error. The
    // work must not touch widgets or anything a widget reads while painting;
    // it reports progress through atomics or a locked queue that onTick reads.
    template<typename Work>
    static auto run(Work&& work, const Tick& onTick = {}, Escape onEscape = {})
    {
        const InputBlocker blocker(std::move(onEscape));
        auto done = std::async(std::launch::async, std::forward<Work>(work));
        while (done.wait_for(kTickInterval) != std::future_status::ready) {
            processPendingEvents();
            if (onTick) {
                onTick();
            }
        }
        if (onTick) {
            onTick();
        }
        return done.get();
    }

    static bool isUserInput(const QEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr std::chrono::milliseconds kTickInterval{15};

    static bool isForActiveModalDialog(QObject* watched);
    static bool isEscapePress(const QEvent& event);

    Escape m_onEscape;
};
