#pragma once

#include "InputBlocker.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QObject>
#include <QScopeGuard>
#include <QTimer>

#include <chrono>
#include <functional>
#include <future>
#include <stop_token>
#include <utility>

// The one way the window runs long work (storing, the stored-works check, a
// catalogue download or load): the work runs on a thread of its own while
// the window goes on painting with input blocked (a dialog of the command
// still takes its answer), and the caller reads like straight-line code.
//
// The work never touches a widget; what it reports is taken over by the
// tick callback on the window's thread, at most once a tick, so a thousand
// lines reported at once cost one repaint, not a thousand. The run wakes on
// the work's end, not by looking at it. Esc and a close of the window are
// one and the same cancel: a stop request the work sees through
// stopToken(). Nothing outlives the run: even when the application is
// leaving, run() returns only after the work has ended.
class CommandRunner : public QObject
{
    Q_OBJECT

public:
    // Called on the window's thread at every tick of a run, and once more
    // when the work has ended, to show what the work reported meanwhile.
    using Tick = std::function<void()>;

    explicit CommandRunner(QObject* parent = nullptr);

    // Runs work(stop), returning its result or rethrowing its error; stop
    // is requested by cancel().
    template<typename Work>
    auto run(Work&& work, const Tick& onTick = {});

    bool isRunning() const noexcept { return m_running; }
    // Asks the run under way to stop; nothing when none runs.
    void cancel();
    // Whether the run under way (or the last one) was asked to stop.
    bool cancelled() const noexcept { return m_stop.stop_requested(); }
    // The stop request of the run under way, for the work to watch.
    std::stop_token stopToken() const noexcept { return m_stop.get_token(); }

    static constexpr std::chrono::milliseconds kTickInterval{30};

signals:
    // A run has been asked to stop, by Esc or by a close of the window.
    void cancelRequested();

private:
    void startRun();
    // Waits in an event loop until the work has called wake, or the
    // application is leaving; in that case the work is asked to stop.
    void waitFor(QEventLoop& loop, const std::future<void>& ended, const Tick& onTick);

    std::stop_source m_stop;
    bool m_running = false;
};

template<typename Work>
auto CommandRunner::run(Work&& work, const Tick& onTick)
{
    startRun();
    const auto ended = qScopeGuard([this] { m_running = false; });
    const InputBlocker blocker([this] { cancel(); });
    QEventLoop loop;
    std::promise<void> finished;
    std::future<void> finishedSignal = finished.get_future();
    auto done = std::async(std::launch::async, [&loop, &finished, stop = m_stop.get_token(),
                                                work = std::forward<Work>(work)]() mutable {
        // The wake is posted however the work ends; the loop lives until
        // the future is ready, which is after this returns.
        const auto wake = qScopeGuard([&loop, &finished] {
            finished.set_value();
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        return work(stop);
    });
    waitFor(loop, finishedSignal, onTick);
    done.wait();
    if (onTick) {
        onTick();
    }
    return done.get();
}
